import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import velomira

DialogSheet {
    id: root

    // The back-end the dialog's host publishes.
    // The test's back-end, from the window that shows it.
    required property DownloadTestDialogBackend downloadTest
    readonly property DownloadTestDialogBackend m: downloadTest

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitWidth: 560
    bodySpacing: 18
    firstStop: startButton

    Keys.onEscapePressed: root.m.cancelDialog()

    component CalmProgress: ProgressBar {
        id: bar
        SystemPalette { id: barPal; colorGroup: SystemPalette.Active }
        from: 0
        to: 100
        implicitWidth: 240
        implicitHeight: 6
        background: Rectangle {
            implicitWidth: 240
            implicitHeight: 6
            radius: 3
            color: ThemeColors.barTrack
        }
        contentItem: Item {
            implicitWidth: 240
            implicitHeight: 6
            Rectangle {
                width: bar.visualPosition * parent.width
                height: parent.height
                radius: 3
                color: barPal.highlight
            }
        }
    }

    // A failure arrives in place of a figure: it wraps, so it reads whole.
    component ValueText: Label {
        SystemPalette { id: valuePal; colorGroup: SystemPalette.Active }
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
        color: ThemeColors.mutedText
        wrapMode: Text.Wrap
        Layout.maximumWidth: 280
    }

    // A result, or the reason there is none: a long reason wraps inside the pill.
    component ResultPill: Rectangle {
        id: pill
        property alias text: pillLabel.text
        property alias textFormat: pillLabel.textFormat
        SystemPalette { id: pillPal; colorGroup: SystemPalette.Active }
        implicitWidth: Math.min(280, pillLabel.implicitWidth + 24)
        implicitHeight: pillLabel.height + 12
        radius: 10
        color: ThemeColors.accentSoft
        Label {
            id: pillLabel
            x: 12
            width: Math.max(0, pill.width - 24)
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.weight: Font.DemiBold
            color: pillPal.windowText
            textFormat: Text.PlainText
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: qsTr("Video Settings Test")
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            font.pointSize: ThemeColors.fontTitle
            color: pal.windowText
        }
        Label {
            Layout.fillWidth: true
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            color: ThemeColors.mutedText
            text: qsTr("<html><head/><body><p>This test downloads a few files to measure your connection speed, so make sure you're on broadband.</p><p>It then plays a test video to check which video quality your computer can handle.</p></body></html>")
        }
    }

    SettingsButton {
        id: startButton
        objectName: "startButton"
        text: qsTr("Start Tests")
        enabled: root.m.startButtonEnabled
        accent: root.m.startButtonEnabled && !root.m.okButtonEnabled
        onClicked: root.m.startTest()
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Download Region")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Testing Region")
                ValueText { text: root.m.currentDownloadRegionText !== "" ? root.m.currentDownloadRegionText : "-" }
            }
            SettingsRow {
                label: qsTr("Current Speed")
                ValueText { text: root.m.currentSpeedText }
            }
            SettingsRow {
                label: qsTr("Progress")
                CalmProgress { value: root.m.testProgressPercent }
            }
            SettingsRow {
                label: qsTr("Europe")
                ValueText { text: root.m.europeSpeedText }
            }
            SettingsRow {
                label: qsTr("North America")
                ValueText { text: root.m.northAmericaSpeedText }
            }
            SettingsRow {
                label: qsTr("Best Download Region")
                last: true
                ResultPill { text: root.m.bestDownloadRegionText; textFormat: Text.RichText }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Video Decoding")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Status")
                ValueText { text: root.m.decodingStatusText }
            }
            SettingsRow {
                label: qsTr("Progress")
                CalmProgress { value: root.m.decodingProgressPercent }
            }
            SettingsRow {
                label: qsTr("Decoding Speed")
                ValueText { text: root.m.decodingSpeedText }
            }
            SettingsRow {
                label: qsTr("Optimal Video Quality")
                last: true
                ResultPill { text: root.m.optimalVideoQualityText; textFormat: Text.AutoText }
            }
        }
    }

    footer: RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        SettingsButton {
            text: qsTr("Cancel")
            onClicked: root.m.cancelDialog()
        }
        SettingsButton {
            text: qsTr("OK")
            enabled: root.m.okButtonEnabled
            accent: root.m.okButtonEnabled
            onClicked: root.m.acceptDialog()
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import velomira

Rectangle {
    id: root

    readonly property var m: (typeof downloadTest !== "undefined" && downloadTest !== null)
                                  ? downloadTest : __fallback
    readonly property int pad: 24
    readonly property bool inShell: parent !== null && parent.objectName === "overlayContent"
                                    && width < parent.width - 1
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)

    QtObject {
        id: __fallback
        property bool startButtonEnabled: true
        property string currentDownloadRegionText: ""
        property string currentSpeedText: "-"
        property int testProgressPercent: 0
        property string europeSpeedText: "-"
        property string northAmericaSpeedText: "-"
        property string bestDownloadRegionText: "-"
        property string decodingStatusText: "Not Started"
        property int decodingProgressPercent: 0
        property string decodingSpeedText: "-"
        property string optimalVideoQualityText: "-"
        property bool okButtonEnabled: false
        function startTest() {}
        function acceptDialog() {}
        function cancelDialog() {}
    }

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    color: pal.window
    radius: inShell ? 22 : 0
    border.width: inShell ? 1 : 0
    border.color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.09)
    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.base: pal.base
    palette.alternateBase: pal.alternateBase
    palette.text: pal.text
    palette.button: pal.button
    palette.buttonText: pal.buttonText
    palette.brightText: ThemeColors.brightText
    palette.light: pal.light
    palette.midlight: pal.midlight
    palette.mid: pal.mid
    palette.dark: pal.dark
    palette.shadow: pal.shadow
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.link: ThemeColors.link
    palette.linkVisited: ThemeColors.linkVisited

    implicitWidth: 560
    implicitHeight: pad + body.implicitHeight + 16 + footer.implicitHeight + pad

    Keys.onEscapePressed: m.cancelDialog()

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
            color: Qt.rgba(barPal.windowText.r, barPal.windowText.g, barPal.windowText.b, 0.10)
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
        color: Qt.rgba(valuePal.windowText.r, valuePal.windowText.g, valuePal.windowText.b, 0.65)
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
        color: Qt.rgba(pillPal.highlight.r, pillPal.highlight.g, pillPal.highlight.b, 0.16)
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

    Pane {
        anchors.fill: parent
        anchors.margins: root.border.width
        padding: 0
        background: Item {}
        font.family: "Inter"

        ScrollView {
            id: scroll
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: root.pad
            anchors.bottom: footer.top
            anchors.bottomMargin: 16
            clip: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            // Taller than the window, the dialog shows that more lies below.
            ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

            ColumnLayout {
                id: body
                x: root.pad
                width: scroll.availableWidth - 2 * root.pad
                spacing: 18

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Video Settings Test")
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        font.pointSize: Qt.application.font.pointSize + 6
                        color: pal.windowText
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.RichText
                        wrapMode: Text.WordWrap
                        color: root.mutedText
                        text: qsTr("<html><head/><body><p>This test downloads a few files to measure your connection speed, so make sure you're on broadband.</p><p>It then plays a test video to check which video quality your computer can handle.</p></body></html>")
                    }
                }

                SettingsButton {
                    text: qsTr("Start Tests")
                    enabled: m.startButtonEnabled
                    accent: m.startButtonEnabled && !m.okButtonEnabled
                    onClicked: m.startTest()
                }

                SettingsGroupBox {
                    Layout.fillWidth: true
                    title: qsTr("Download Region")
                    content: ColumnLayout {
                        spacing: 0
                        SettingsRow {
                            label: qsTr("Testing Region")
                            ValueText { text: m.currentDownloadRegionText !== "" ? m.currentDownloadRegionText : "-" }
                        }
                        SettingsRow {
                            label: qsTr("Current Speed")
                            ValueText { text: m.currentSpeedText }
                        }
                        SettingsRow {
                            label: qsTr("Progress")
                            CalmProgress { value: m.testProgressPercent }
                        }
                        SettingsRow {
                            label: qsTr("Europe")
                            ValueText { text: m.europeSpeedText }
                        }
                        SettingsRow {
                            label: qsTr("North America")
                            ValueText { text: m.northAmericaSpeedText }
                        }
                        SettingsRow {
                            label: qsTr("Best Download Region")
                            last: true
                            ResultPill { text: m.bestDownloadRegionText; textFormat: Text.RichText }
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
                            ValueText { text: m.decodingStatusText }
                        }
                        SettingsRow {
                            label: qsTr("Progress")
                            CalmProgress { value: m.decodingProgressPercent }
                        }
                        SettingsRow {
                            label: qsTr("Decoding Speed")
                            ValueText { text: m.decodingSpeedText }
                        }
                        SettingsRow {
                            label: qsTr("Optimal Video Quality")
                            last: true
                            ResultPill { text: m.optimalVideoQualityText; textFormat: Text.AutoText }
                        }
                    }
                }
            }
        }

        RowLayout {
            id: footer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: root.pad
            spacing: 8
            Item { Layout.fillWidth: true }
            SettingsButton {
                text: qsTr("Cancel")
                onClicked: m.cancelDialog()
            }
            SettingsButton {
                text: qsTr("OK")
                enabled: m.okButtonEnabled
                accent: m.okButtonEnabled
                onClicked: m.acceptDialog()
            }
        }
    }
}

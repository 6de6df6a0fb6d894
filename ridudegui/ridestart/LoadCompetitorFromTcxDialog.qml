import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import velomira

// Loading one FIT or TCX file of the prepared ride and course as a competitor.
DialogSheet {
    id: root

    // The dialog's back-end, from the window that shows it.
    required property CompetitorFileChoice ltcx
    readonly property CompetitorFileChoice m: ltcx

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 520
    height: 420
    pad: 22
    bodySpacing: 12
    footerGap: 12

    Label {
        Layout.fillWidth: true
        text: qsTr("Load a ride file (FIT or TCX) from a previous ride.")
        font.pointSize: ThemeColors.fontHeadlineLarge
        font.weight: Font.DemiBold
        color: pal.windowText
        wrapMode: Text.WordWrap
    }
    Label {
        Layout.fillWidth: true
        text: qsTr("Use a FIT or TCX file recorded on this ride and course: one of your Velomira rides, an export from Strava, or a file from another rider.")
        color: ThemeColors.mutedText
        wrapMode: Text.WordWrap
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.preferredHeight: grid.implicitHeight + 32
        radius: 16
        color: ThemeColors.surface

        GridLayout {
            id: grid
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            columns: 2
            columnSpacing: 16
            rowSpacing: 10

            Label { text: qsTr("Ride"); color: ThemeColors.mutedText }
            Label {
                Layout.fillWidth: true
                text: root.m ? root.m.rideName : ""
                textFormat: Text.PlainText
                color: pal.windowText
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Label { text: qsTr("Course"); color: ThemeColors.mutedText }
            Label {
                Layout.fillWidth: true
                text: root.m ? root.m.courseName : ""
                textFormat: Text.PlainText
                color: pal.windowText
                elide: Text.ElideRight
            }
            Item { Layout.columnSpan: 2; Layout.preferredHeight: 2 }
            Item { Layout.preferredWidth: 1 }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                SettingsButton {
                    objectName: "chooseFile"
                    text: qsTr("Choose TCX file")
                    onClicked: if (root.m) root.m.requestChooseFile()
                }
                // Which file OK stores, so that a chosen file shows.
                Label {
                    objectName: "acceptedFile"
                    Layout.fillWidth: true
                    readonly property string fileName: root.m && root.m.acceptedFileName ? root.m.acceptedFileName : ""
                    text: fileName !== "" ? fileName : qsTr("No file chosen")
                    textFormat: Text.PlainText
                    color: fileName !== "" ? pal.windowText : ThemeColors.mutedText
                    font.weight: fileName !== "" ? Font.DemiBold : Font.Normal
                    elide: Text.ElideMiddle
                }
            }
            Label { text: qsTr("Rider Name"); color: ThemeColors.mutedText }
            CalmTextField {
                objectName: "riderName"
                Layout.fillWidth: true
                text: root.m ? root.m.riderName : ""
                onEditingFinished: if (root.m) root.m.riderName = text
            }
        }
    }

    footer: RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        SettingsButton {
            text: qsTr("Cancel")
            onClicked: if (root.m) root.m.requestReject()
        }
        SettingsButton {
            objectName: "acceptFile"
            text: qsTr("OK")
            enabled: root.m ? root.m.okEnabled : false
            accent: enabled
            onClicked: if (root.m) root.m.requestAccept()
        }
    }
}

import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import velomira

DialogSheet {
    id: root

    // The dialog's back-end, from the window that shows it.
    required property SaveRideStatus srd
    readonly property SaveRideStatus m: srd
    readonly property string outcome: m ? m.outcome : "saving"
    readonly property bool failed: outcome === "saveFailed" || outcome === "uploadFailed"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitWidth: 440
    implicitHeight: Math.max(130, fittingHeight)
    width: 440
    height: implicitHeight
    pad: 22
    // The few lines stand in the middle of the small window.
    bodyFills: true
    bodySpacing: 0

    Component.onCompleted: if (m) m.start()

    Column {
        id: column
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 10

        Label {
            objectName: "saveHeading"
            width: parent.width
            text: root.outcome === "saved" ? qsTr("Activity Saved")
                  : root.outcome === "saveFailed" ? qsTr("Activity Not Saved")
                  : root.outcome === "uploadFailed" ? qsTr("Upload Failed")
                  : qsTr("Saving Activity")
            color: root.failed ? ThemeColors.error : pal.windowText
            elide: Text.ElideRight
            font.weight: Font.DemiBold
            font.pointSize: ThemeColors.fontLead
        }

        ProgressBar {
            id: bar
            objectName: "saveProgress"
            width: parent.width
            from: 0
            to: 100
            value: root.m ? root.m.progress : 0
            background: Rectangle {
                implicitHeight: 6
                radius: 3
                color: ThemeColors.barTrack
            }
            contentItem: Item {
                implicitHeight: 6
                Rectangle {
                    objectName: "saveProgressFill"
                    // A failure is not work in progress: the bar is full and in the failure colour.
                    width: (root.failed ? 1 : bar.visualPosition) * bar.width
                    height: 6
                    radius: 3
                    color: root.failed ? ThemeColors.error : pal.highlight
                }
            }
        }

        Label {
            id: message
            objectName: "saveMessage"
            width: parent.width
            text: root.m ? root.m.message : ""
            color: root.failed ? ThemeColors.error : ThemeColors.mutedText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}

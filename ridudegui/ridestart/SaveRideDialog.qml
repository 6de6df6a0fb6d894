import QtQuick
import QtQuick.Controls.Fusion
import velomira

Rectangle {
    id: root

    readonly property var m: typeof srd !== "undefined" ? srd : null
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)
    readonly property string outcome: m ? m.outcome : "saving"
    readonly property bool failed: outcome === "saveFailed" || outcome === "uploadFailed"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 440
    height: 130
    color: pal.window

    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.base: pal.base
    palette.alternateBase: pal.alternateBase
    palette.text: pal.text
    palette.button: pal.button
    palette.buttonText: pal.buttonText
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.mid: pal.mid

    Component.onCompleted: if (m) m.start()

    Pane {
        anchors.fill: parent
        padding: 0
        background: null
        font.family: "Inter"

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 22
            anchors.rightMargin: 22
            anchors.verticalCenter: parent.verticalCenter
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
                font.pointSize: Qt.application.font.pointSize + 2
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
                    color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.10)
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

            Item {
                width: parent.width
                height: Math.max(message.implicitHeight, closeButton.visible ? closeButton.implicitHeight : 0)
                Label {
                    id: message
                    objectName: "saveMessage"
                    anchors.left: parent.left
                    anchors.right: closeButton.visible ? closeButton.left : parent.right
                    anchors.rightMargin: closeButton.visible ? 10 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.m ? root.m.message : ""
                    color: root.failed ? ThemeColors.error : root.mutedText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                SettingsButton {
                    id: closeButton
                    objectName: "saveClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.failed
                    text: qsTr("Close")
                    onClicked: if (root.m) root.m.close()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Fusion

Rectangle {
    id: root

    readonly property var m: typeof srd !== "undefined" ? srd : null
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)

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
                width: parent.width
                text: qsTr("Saving Activity")
                color: pal.windowText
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
                        width: bar.visualPosition * bar.width
                        height: 6
                        radius: 3
                        color: pal.highlight
                    }
                }
            }

            Label {
                objectName: "saveMessage"
                width: parent.width
                text: root.m ? root.m.message : ""
                color: root.mutedText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}

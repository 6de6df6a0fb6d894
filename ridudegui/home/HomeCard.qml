import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The frame of Home's cards: a title, an optional action link and content.
Rectangle {
    id: root
    property string title: ""
    property string actionText: ""
    signal actionClicked()
    default property alias content: body.data

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    radius: 12
    color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.05)
    border.color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.08)
    implicitHeight: layout.implicitHeight + 36

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 18
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            visible: root.title !== ""
            Label {
                text: root.title
                font.bold: true
                font.pointSize: Qt.application.font.pointSize + 2
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Label {
                visible: root.actionText !== ""
                text: root.actionText
                color: pal.highlight
                font.underline: actionArea.containsMouse
                MouseArea {
                    id: actionArea
                    anchors.fill: parent
                    anchors.margins: -6
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.actionClicked()
                }
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 8
        }
    }
}

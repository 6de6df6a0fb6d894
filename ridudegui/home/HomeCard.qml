import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The frame of Home's cards: a soft borderless surface with a title, an
// optional action link and the caller's content below.
Rectangle {
    id: root
    property string title: ""
    property string actionText: ""
    property bool actionExternal: false
    signal actionTriggered()
    default property alias content: body.data

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    radius: 16
    color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.045)
    implicitHeight: titleRow.implicitHeight + body.implicitHeight + 56

    RowLayout {
        id: titleRow
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 20
        anchors.leftMargin: 22
        anchors.rightMargin: 20
        spacing: 12
        Label {
            objectName: "cardTitle"
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            color: pal.windowText
            font.weight: Font.DemiBold
            font.pointSize: Qt.application.font.pointSize + 6
            elide: Text.ElideRight
        }
        Label {
            objectName: "cardAction"
            visible: root.actionText !== ""
            text: root.actionText + (root.actionExternal ? "  \u2197" : "  \u2192")
            textFormat: Text.PlainText
            color: ThemeColors.accentText
            font.weight: Font.Medium
            font.underline: actionArea.containsMouse
            ToolTip.visible: root.actionExternal && actionArea.containsMouse
            ToolTip.delay: 600
            ToolTip.text: qsTr("On the website")
            MouseArea {
                id: actionArea
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.actionTriggered()
            }
        }
    }
    ColumnLayout {
        id: body
        anchors.top: titleRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 14
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        spacing: 10
    }
}

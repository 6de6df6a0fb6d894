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
    color: ThemeColors.surface
    implicitHeight: titleRow.implicitHeight + body.implicitHeight + 56

    HomeTitleRow {
        id: titleRow
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 20
        anchors.leftMargin: 22
        anchors.rightMargin: 20
        title: root.title
        titleName: "cardTitle"
        actionText: root.actionText
        actionExternal: root.actionExternal
        actionName: "cardAction"
        onActionTriggered: root.actionTriggered()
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

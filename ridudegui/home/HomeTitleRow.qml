import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The title over a Home card or section, with an optional action link at its
// right: an arrow after the link, a slanted one where it opens the website.
RowLayout {
    id: header

    property string title: ""
    property string actionText: ""
    property bool actionExternal: false
    property string titleName: "sectionTitle"
    property string actionName: ""
    signal actionTriggered()

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    spacing: 12

    Label {
        objectName: header.titleName
        Layout.fillWidth: true
        text: header.title
        textFormat: Text.PlainText
        color: pal.windowText
        font.weight: Font.DemiBold
        font.pointSize: ThemeColors.fontTitle
        elide: Text.ElideRight
    }
    Label {
        id: link
        objectName: header.actionName
        signal clicked()
        onClicked: header.actionTriggered()
        visible: header.actionText !== ""
        text: header.actionText + (header.actionExternal ? "  \u2197" : "  \u2192")
        textFormat: Text.PlainText
        color: ThemeColors.accentText
        font.weight: Font.Medium
        font.underline: linkArea.containsMouse
        ToolTip.visible: header.actionExternal && linkArea.containsMouse
        ToolTip.delay: 600
        ToolTip.text: qsTr("On the website")
        Accessible.role: Accessible.Link
        Accessible.name: text
        // Tab reaches the link as the pointer does; Space or Return follows it.
        activeFocusOnTab: visible
        Keys.onPressed: (event) => {
            if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                return
            event.accepted = true
            if (!event.isAutoRepeat)
                link.clicked()
        }
        FocusRing { shown: link.activeFocus; controlRadius: 4 }
        MouseArea {
            id: linkArea
            anchors.fill: parent
            anchors.margins: -6
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: link.clicked()
        }
    }
}

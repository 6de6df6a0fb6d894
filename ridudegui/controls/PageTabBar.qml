pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import velomira

// A row of page tabs over a part of a page. Each entry of `model` is
// { text, name, enabled, offTip }: `name` is the tab's objectName, a tab is on
// unless `enabled` is false, and an off tab tells why with `offTip` when
// hovered. A tab turned off while open hands the row back to the first.
// `underline` draws a line under the whole row in that colour.
Item {
    id: bar

    property var model: []
    property int currentIndex: 0
    property color underline: "transparent"
    readonly property real tabsWidth: row.width

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Rectangle {
        visible: bar.underline.a > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: bar.underline
    }

    Row {
        id: row
        leftPadding: 5
        spacing: 24

        Repeater {
            model: bar.model
            // A disabled tab gets no hover; its holder tells why it is off.
            Item {
                id: holder
                required property var modelData
                required property int index
                implicitWidth: tab.implicitWidth
                implicitHeight: tab.implicitHeight
                HoverHandler { id: offHover }
                ToolTip.visible: offHover.hovered && !tab.enabled && !!holder.modelData.offTip
                ToolTip.delay: 500
                ToolTip.text: holder.modelData.offTip || ""
                PageTab {
                    id: tab
                    objectName: holder.modelData.name || ""
                    anchors.fill: parent
                    text: holder.modelData.text
                    enabled: holder.modelData.enabled !== false
                    current: bar.currentIndex === holder.index
                    onClicked: bar.currentIndex = holder.index
                    onEnabledChanged: if (!enabled && bar.currentIndex === holder.index) bar.currentIndex = 0
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls

Label {
    id: label

    property string tip: ""

    HoverHandler { id: hover }

    ToolTip.visible: hover.hovered && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500

    Component.onCompleted: text = text + "  \u24D8"
}

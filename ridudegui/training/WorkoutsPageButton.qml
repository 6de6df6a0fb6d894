import QtQuick
import QtQuick.Controls
import velomira

// One button of the workouts pager: previous, a page number, a gap or next.
AbstractButton {
    id: control

    property Item pane: null
    property bool current: false

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitWidth: Math.max(34, caption.implicitWidth + 18)
    implicitHeight: 34
    hoverEnabled: enabled

    background: Rectangle {
        radius: 10
        color: control.current ? pal.highlight
             : control.hovered && control.pane ? ThemeColors.surface2 : "transparent"
        border.width: control.visualFocus ? 1 : 0
        border.color: pal.highlight
    }

    contentItem: Label {
        id: caption
        text: control.text
        textFormat: Text.PlainText
        font.family: control.font.family
        font.pointSize: control.font.pointSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.current ? pal.highlightedText
             : control.enabled ? pal.windowText : control.pane ? ThemeColors.faintText : pal.mid
        font.weight: control.current ? Font.DemiBold : Font.Normal
    }
}

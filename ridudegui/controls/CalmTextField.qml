import QtQuick
import QtQuick.Controls
import velomira

TextField {
    id: control

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitHeight: 38
    leftPadding: 12
    rightPadding: 12
    color: pal.windowText
    placeholderTextColor: ThemeColors.mutedText
    selectionColor: pal.highlight
    selectedTextColor: pal.highlightedText
    opacity: enabled ? 1.0 : 0.45

    background: Rectangle {
        implicitWidth: 160
        radius: 10
        color: control.activeFocus ? ThemeColors.fieldFocus : control.hovered ? ThemeColors.fieldHover : ThemeColors.field
        border.width: control.activeFocus ? 1 : 0
        border.color: pal.highlight
        // Text boxes have no visualFocus of their own: the ring shows for a focus from the keyboard.
        FocusRing { shown: control.activeFocus && (control.focusReason === Qt.TabFocusReason || control.focusReason === Qt.BacktabFocusReason); controlRadius: 10 }
    }
}

import QtQuick
import QtQuick.Controls

TextField {
    id: control

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitHeight: 38
    leftPadding: 12
    rightPadding: 12
    color: pal.windowText
    placeholderTextColor: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.7)
    selectionColor: pal.highlight
    selectedTextColor: pal.highlightedText
    opacity: enabled ? 1.0 : 0.45

    background: Rectangle {
        implicitWidth: 160
        radius: 10
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b,
                       control.activeFocus ? 0.10 : control.hovered ? 0.09 : 0.07)
        border.width: control.activeFocus ? 1 : 0
        border.color: pal.highlight
    }
}

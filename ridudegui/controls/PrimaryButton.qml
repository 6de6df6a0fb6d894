import QtQuick
import QtQuick.Controls
import velomira

Button {
    id: control

    property bool big: false

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    // The theme's own ink for a control that cannot be used: on the plain
    // button ground a full-contrast bold label would read as a live button.
    SystemPalette { id: offPal; colorGroup: SystemPalette.Disabled }

    implicitHeight: big ? 64 : 34
    leftPadding: 16
    rightPadding: 16
    font.bold: true
    font.pointSize: big ? 21 : ThemeColors.fontBody

    readonly property int _state: !enabled ? 1 : pressed ? 2 : (hovered || visualFocus) ? 3 : 4

    background: Rectangle {
        radius: 6
        border.width: 2
        color: control._state === 1 ? pal.button : control._state === 2 ? pal.dark : pal.highlight
        border.color: control._state === 1 ? pal.button : control._state === 2 ? pal.dark
                    : control._state === 3 ? pal.highlightedText : pal.highlight
        FocusRing { shown: control.visualFocus; controlRadius: 6 }
    }

    contentItem: Label {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: control._state === 1 ? offPal.buttonText : pal.highlightedText
    }
}

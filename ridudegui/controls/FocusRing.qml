import QtQuick

// Where the keyboard focus is, around a control: a ring in the window's text
// colour just outside the control's edge, with a strip of the window between.
// It reads on every theme and around an accent or a partner's fill alike,
// where a border in the accent or in white on the fill itself does not. Put
// it in the control's background; it shows while the focus came from the
// keyboard (Tab, Backtab, a dialog handing it its default button).
Rectangle {
    id: ring

    // The control's visual focus (control.visualFocus).
    property bool shown: false
    // The corner radius of what it surrounds, which it follows at its distance.
    property real controlRadius: 0
    property real gap: 2

    SystemPalette { id: ringPalette; colorGroup: SystemPalette.Active }

    objectName: "focusRing"
    visible: ring.shown
    anchors.fill: parent
    anchors.margins: -(gap + border.width)
    radius: controlRadius > 0 ? controlRadius + gap + border.width : 0
    color: "transparent"
    border.width: 2
    border.color: ringPalette.windowText
}

import QtQuick
import QtQuick.Controls
import velomira

// A two-handle slider in the look of the module's other controls: a soft
// track, the chosen range in the highlight colour and round handles, each a
// stop of its own for Tab that shows the module's focus ring, readable in
// light and dark themes alike.
RangeSlider {
    id: control

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    opacity: enabled ? 1.0 : 0.45
    implicitHeight: 28

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 160
        implicitHeight: 4
        width: control.availableWidth
        height: implicitHeight
        radius: 2
        color: ThemeColors.rangeGroove

        Rectangle {
            x: control.first.visualPosition * parent.width
            width: (control.second.visualPosition - control.first.visualPosition) * parent.width
            height: parent.height
            radius: 2
            color: pal.highlight
        }
    }

    // A press never gives a handle the focus: only the keyboard does.
    component Knob: Rectangle {
        property bool down
        property color fill
        property color ring
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        color: down ? Qt.darker(fill, 1.08) : fill
        border.width: 1.5
        border.color: ring
        FocusRing { shown: parent.activeFocus; controlRadius: 8 }
    }

    first.handle: Knob {
        x: control.leftPadding + control.first.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        fill: pal.highlightedText
        ring: pal.highlight
        down: control.first.pressed
    }
    second.handle: Knob {
        x: control.leftPadding + control.second.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        fill: pal.highlightedText
        ring: pal.highlight
        down: control.second.pressed
    }
}

import QtQuick
import QtQuick.Controls
import velomira

// A two-handle slider in the look of the module's other controls: a soft
// track, the chosen range in the highlight colour and round handles that show
// keyboard focus, readable in light and dark themes alike.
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

    component Knob: Rectangle {
        property bool down
        property bool focused
        property color fill
        property color ring
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        color: down ? Qt.darker(fill, 1.08) : fill
        border.width: focused ? 2 : 1.5
        border.color: ring
    }

    first.handle: Knob {
        x: control.leftPadding + control.first.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        fill: pal.highlightedText
        ring: pal.highlight
        down: control.first.pressed
        focused: activeFocus
    }
    second.handle: Knob {
        x: control.leftPadding + control.second.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        fill: pal.highlightedText
        ring: pal.highlight
        down: control.second.pressed
        focused: activeFocus
    }
}

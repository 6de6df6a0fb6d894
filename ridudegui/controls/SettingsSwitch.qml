import QtQuick
import QtQuick.Controls
import velomira

Switch {
    id: control

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    padding: 0
    spacing: 10
    implicitWidth: Math.max(44, label.implicitWidth)
    implicitHeight: Math.max(24, label.implicitHeight)
    opacity: enabled ? 1 : 0.45

    indicator: Rectangle {
        id: track
        implicitWidth: 44
        implicitHeight: 24
        x: 0
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? (control.pressed ? ThemeColors.switchTrackOnPressed : pal.highlight)
                               : control.hovered ? ThemeColors.switchTrackHover : ThemeColors.switchTrack
        border.width: control.visualFocus ? 2 : 0
        border.color: ThemeColors.accentBorder
        // On the track only: the words beside it are the switch's label.
        FocusRing { shown: control.visualFocus; controlRadius: track.radius }

        Rectangle {
            id: knob
            width: 18
            height: 18
            radius: 9
            y: 3
            x: control.checked ? track.width - 18 - 3 : 3
            color: "white"
            border.width: 1
            border.color: ThemeColors.switchKnobEdge
            Behavior on x {
                enabled: knobAnimation.armed
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
        QtObject {
            id: knobAnimation
            property bool armed: false
        }
        Component.onCompleted: knobAnimation.armed = true
    }

    contentItem: Label {
        id: label
        leftPadding: control.text !== "" ? 44 + control.spacing : 0
        text: control.text
        font: control.font
        color: pal.windowText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}

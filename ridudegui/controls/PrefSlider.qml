import QtQuick
import QtQuick.Controls
import velomira

Slider {
    id: control

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 200
        implicitHeight: 6
        width: control.availableWidth
        height: implicitHeight
        radius: 3
        color: pal.mid

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 3
            color: pal.highlight
        }
    }

    handle: Rectangle {
        implicitWidth: 18
        implicitHeight: 18
        radius: 9
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        color: control.pressed ? ThemeColors.knobPressed : pal.button
        border.width: 1
        border.color: pal.mid
        FocusRing { shown: control.visualFocus; controlRadius: parent.radius }
    }
}

import QtQuick
import QtQuick.Controls
import velomira

RadioButton {
    id: control

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    opacity: enabled ? 1.0 : 0.45

    background: Item {
        FocusRing { shown: control.visualFocus; controlRadius: 4 }
    }

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.text === "" ? control.leftPadding + (control.availableWidth - width) / 2
         : control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: width / 2
        color: ThemeColors.indicator
        border.width: control.checked ? 2 : 1.5
        border.color: control.checked ? pal.highlight : ThemeColors.indicatorRing

        Rectangle {
            anchors.centerIn: parent
            visible: control.checked
            width: 10
            height: 10
            radius: 5
            color: pal.highlight
        }
    }
}

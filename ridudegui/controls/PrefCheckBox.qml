import QtQuick
import QtQuick.Controls
import velomira

CheckBox {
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
        radius: 3
        color: control.checked ? pal.highlight : pal.base
        border.width: 1
        border.color: control.checked ? pal.highlight : pal.mid

        Text {
            anchors.centerIn: parent
            visible: control.checked
            text: "\u2713"
            color: pal.highlightedText
            font.pixelSize: 15
            font.bold: true
        }
    }
}

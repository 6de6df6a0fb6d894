import QtQuick
import QtQuick.Controls

MenuItem {
    id: item

    contentItem: Text {
        text: item.text
        font: item.font
        color: item.enabled ? "#FFFFFF" : "#80FFFFFF"
        verticalAlignment: Text.AlignVCenter
        leftPadding: 12
        rightPadding: 12
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    background: Rectangle {
        radius: 6
        implicitHeight: Math.max(36, 2 * item.font.pixelSize)
        color: item.highlighted ? "#508BC34A" : "transparent"
    }
}

import QtQuick
import QtQuick.Controls

Button {
    id: control

    property bool accent: false
    readonly property color quiet: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.08)
    readonly property color quietHover: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.13)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitHeight: 36
    leftPadding: 16
    rightPadding: 16
    implicitWidth: Math.max(96, implicitContentWidth + leftPadding + rightPadding)
    font.weight: Font.Medium

    background: Rectangle {
        radius: 10
        color: {
            if (!control.enabled)
                return Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.04)
            if (control.accent && control.pressed)
                return Qt.darker(pal.highlight, 1.15)
            if (control.accent && control.hovered)
                return Qt.lighter(pal.highlight, 1.08)
            if (control.accent)
                return pal.highlight
            if (control.pressed || control.hovered)
                return control.quietHover
            return control.quiet
        }
        border.width: control.visualFocus ? 1 : 0
        border.color: control.accent ? pal.highlightedText : pal.highlight
        FocusRing { shown: control.visualFocus; controlRadius: 10 }
    }

    contentItem: Label {
        text: control.text
        font: control.font
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: !control.enabled ? Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.4)
             : control.accent ? pal.highlightedText : pal.windowText
    }
}

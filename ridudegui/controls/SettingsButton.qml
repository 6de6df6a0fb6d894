import QtQuick
import QtQuick.Controls
import velomira

Button {
    id: control

    property bool accent: false
    readonly property color quiet: ThemeColors.surface2
    readonly property color quietHover: ThemeColors.surface3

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
                return ThemeColors.buttonDisabled
            if (control.accent && control.pressed)
                return ThemeColors.accentPressed
            if (control.accent && control.hovered)
                return ThemeColors.accentHover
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
        color: !control.enabled ? ThemeColors.disabledLabel
             : control.accent ? pal.highlightedText : pal.windowText
    }
}

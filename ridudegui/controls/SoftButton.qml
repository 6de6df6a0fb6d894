import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The pages' quiet button: a word, and a glyph before it when given, on a soft
// rounded block. A page passes its own measures (height, paddings, radius,
// font) and, where its block or text is coloured otherwise, those colours.
// `fill` colours the block with white text on it; `ghost` leaves the block
// bare until hovered, its text muted; `quiet` keeps one shade for hover and
// press, fades the block and its text when disabled and draws a thin focus ring.
Button {
    id: soft

    property color fill: "transparent"
    property bool ghost: false
    property bool quiet: false
    property string glyph: ""
    readonly property bool coloured: fill.a > 0
    property real radius: 10
    property int focusWidth: quiet ? 1 : 2

    // The block when neither filled nor a ghost, by state.
    property color restColor: ThemeColors.surface2
    property color hoverColor: ThemeColors.surface3
    property color pressedColor: quiet ? hoverColor : ThemeColors.buttonPressed
    property color disabledColor: quiet ? ThemeColors.surface : restColor
    property color ghostHoverColor: ThemeColors.surface
    property color mutedTextColor: ThemeColors.mutedText
    property color textColor: coloured ? "white" : ghost ? (hovered ? pal.windowText : mutedTextColor) : pal.windowText
    // A disabled button's text: in its own colour when one is given, else dimmed.
    property color disabledTextColor: quiet ? ThemeColors.quietDisabledLabel : "transparent"
    readonly property color shownTextColor: !enabled && disabledTextColor.a > 0 ? disabledTextColor : textColor


    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitHeight: 38
    leftPadding: ghost ? 10 : 16
    rightPadding: ghost ? 10 : 16
    hoverEnabled: true
    font.weight: Font.DemiBold

    contentItem: RowLayout {
        spacing: 7
        opacity: soft.enabled || soft.disabledTextColor.a > 0 ? 1.0 : 0.45
        Label {
            visible: soft.glyph !== ""
            text: soft.glyph
            font.family: "tabler-icons"
            font.pixelSize: 17
            color: soft.shownTextColor
        }
        Label {
            objectName: "softButtonText"
            Layout.fillWidth: true
            text: soft.text
            textFormat: Text.PlainText
            font: soft.font
            color: soft.shownTextColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        objectName: "softButtonBlock"
        radius: soft.radius
        border.width: soft.visualFocus ? soft.focusWidth : 0
        border.color: pal.highlight
        FocusRing { shown: soft.visualFocus; controlRadius: soft.radius }
        color: soft.coloured ? (soft.pressed ? Qt.darker(soft.fill, 1.15) : soft.hovered ? Qt.lighter(soft.fill, 1.08) : soft.fill)
             : soft.ghost ? (soft.hovered ? soft.ghostHoverColor : "transparent")
             : !soft.enabled ? soft.disabledColor
             : soft.pressed ? soft.pressedColor : soft.hovered ? soft.hoverColor : soft.restColor
    }
}

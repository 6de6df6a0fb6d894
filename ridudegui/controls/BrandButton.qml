import QtQuick
import QtQuick.Controls
import velomira

// A partner's button (Google, Strava, TrainingPeaks): bold white words on the
// partner's colour. A disabled one looks as every disabled button does (a
// SettingsButton's): the quiet disabled tile with its words dimmed, never a
// paler partner colour under words that still look live.
Button {
    id: brandButton

    // The partner's colour as the fill under white words (a caller passes
    // ThemeColors.fillUnderText(colour) where white would not read on it).
    property color fill: ThemeColors.googleBlue
    property color pressedFill: Qt.darker(fill, 1.2)
    property color hoverFill: Qt.darker(fill, 1.08)
    property real radius: 6
    // The block drawn this far inside the button's edges.
    property real inset: 0
    readonly property color disabledFill: ThemeColors.buttonDisabled
    readonly property color disabledInk: ThemeColors.disabledLabel
    // The words' colour, for a content item of the caller's own.
    readonly property color ink: enabled ? "white" : disabledInk

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    flat: true
    font.weight: Font.Bold
    hoverEnabled: true

    contentItem: Label {
        objectName: "brandButtonText"
        text: brandButton.text
        textFormat: Text.PlainText
        font: brandButton.font
        color: brandButton.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        Rectangle {
            objectName: "brandButtonBlock"
            anchors.fill: parent
            anchors.margins: brandButton.inset
            radius: brandButton.radius
            color: !brandButton.enabled ? brandButton.disabledFill
                 : brandButton.down ? brandButton.pressedFill : brandButton.hovered ? brandButton.hoverFill : brandButton.fill
            FocusRing { shown: brandButton.visualFocus; controlRadius: brandButton.radius }
        }
    }
}

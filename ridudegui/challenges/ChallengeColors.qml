import QtQuick
import velomira

// The Challenges screen's own colours, said once for the list and for the
// challenge view: its cards on the theme's base colours, its status colours
// (live green, upcoming blue, past grey), the gold of a badge, the light
// panel under a challenge's logo and the tick of a ride done.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: palette.window.hslLightness < 0.5

    readonly property color card: palette.base
    readonly property color card2: palette.alternateBase
    readonly property color cardHover: ThemeColors.challengeCardHover
    readonly property color green: ThemeColors.success
    readonly property color blue: "#206bc4"
    readonly property color grey: "#adb5bd"
    readonly property color gold: ThemeColors.goldText
    readonly property color logoGround: "#f0f4f8"
    // The tick in the disc of a ride done.
    readonly property color doneTick: dark ? "#7ee2a8" : "#1a7a2e"
}

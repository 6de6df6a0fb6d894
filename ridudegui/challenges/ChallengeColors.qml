import QtQuick
import velomira

// The Challenges screen's own colours, said once for the list and for the
// challenge view: its cards on the theme's base colours, its status colours
// (live green, upcoming blue, past grey), the gold of a badge, the light
// panel under a challenge's logo and the green of a ride done.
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
    // A ride of the challenge already done: a green wash on a dark theme, a
    // pale green on a light one.
    readonly property color doneRow: dark ? Qt.alpha(green, 0.22) : "#d1e7dd"
    readonly property color doneRowHover: dark ? Qt.alpha(green, 0.32) : "#c0dfcf"
}

import QtQuick

// Fixed colours and font names of the ride screen's overlay items.
Item {
    visible: false
    width: 0
    height: 0

    readonly property color smokeWhite: "#f5f5f5"
    readonly property color gainsBoro: "#9a9a9a"
    readonly property color almostBlack: "#090909"
    readonly property color onyx: "#353839"
    readonly property string fontFamily: "Roboto Mono"
    readonly property string fontFamilyAlt: "Roboto"
    readonly property string fontStyleAlt: "Medium"
    readonly property string fontFamilyCxxDisplay: "Roboto Mono"
    readonly property string fontFamilyNxxDisplay: "Digital-7 Mono"
    // The ride scene's own pieces: the bar of the initial buffering, the
    // ground under a docked dial bar, and the dial bar's separators when no
    // HUD theme gives them.
    readonly property color bufferingBar: "#8bc34a"
    readonly property color dockedBarGround: "#202224"
    readonly property color dialSeparator: "#80f5f5f5"
}

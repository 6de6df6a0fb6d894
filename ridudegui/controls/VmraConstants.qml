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
    // The panels over the video (the ranking, the cue sheet): their base
    // font size in pixels before the HUD scale, and their ground at the
    // rider's default opacity while no controller gives one.
    readonly property real panelFontSize: 25
    readonly property color panelGround: "#66353839"
    // The queue badge and the segment boundary card over the video. The
    // card's text sizes are points, which do not follow the HUD scale.
    readonly property color queueBadgeGround: Qt.rgba(0, 0, 0, 0.55)
    readonly property color queueEdge: Qt.rgba(1, 1, 1, 0.25)
    readonly property color queueDim: Qt.rgba(0, 0, 0, 0.6)
    readonly property color queueCard: Qt.rgba(0.12, 0.12, 0.13, 0.97)
    readonly property color queueCardEdge: Qt.rgba(1, 1, 1, 0.18)
    readonly property color queueSummaryText: Qt.rgba(1, 1, 1, 0.85)
    readonly property color queueNextText: Qt.rgba(1, 1, 1, 0.7)
    readonly property color queueCountdownText: Qt.rgba(1, 1, 1, 0.6)
    readonly property color queueHintText: Qt.rgba(1, 1, 1, 0.5)
    readonly property color queueButton: Qt.rgba(1, 1, 1, 0.12)
    readonly property color queueButtonPressed: Qt.rgba(1, 1, 1, 0.22)
    // The card's main button, and while it is pressed.
    readonly property color queuePrimary: Qt.rgba(0.12, 0.52, 0.29, 1)
    readonly property color queuePrimaryPressed: Qt.rgba(0.14, 0.55, 0.30, 1)
    readonly property real queueTitlePoints: 20
    readonly property real queueTextPoints: 14
    // The countdown, and the card's buttons.
    readonly property real queueCountdownPoints: 13
    readonly property real queueHintPoints: 11
    // The sign that the ride is not protected against a crash: white on
    // a red that holds 6:1 against it.
    readonly property color unprotectedGround: "#b3261e"
    readonly property color unprotectedEdge: Qt.rgba(1, 1, 1, 0.35)
}

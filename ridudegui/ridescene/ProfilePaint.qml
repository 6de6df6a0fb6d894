import QtQuick

// How the ride screen's profiles look, from the HUD theme and whether they
// float over the video. Over the video a profile is see-through, dimmed and
// outlined whatever the theme.
QtObject {
    property var hudTheme: null
    property bool overVideo: true

    readonly property bool mobile: Qt.platform.os === "android" || Qt.platform.os === "ios"

    readonly property color groundColor: overVideo ? "transparent" : hudTheme ? hudTheme.profileGroundColor : "skyblue"
    readonly property real groundOpacity: overVideo ? 0.65 : 1
    readonly property color borderColor: overVideo ? "transparent" : hudTheme ? hudTheme.profileBorderColor : "#353839"
    readonly property int borderWidth: overVideo ? 8 : hudTheme ? hudTheme.profileBorderWidth : 2
    readonly property int inset: overVideo ? 8 : hudTheme ? hudTheme.profileInset : 2
    readonly property color labelColor: overVideo ? "#F2F2F2" : hudTheme ? hudTheme.profileLabelColor : "#353839"
    readonly property bool labelOutlined: overVideo
    readonly property color gridlineColor: overVideo ? "#F2F2F2" : hudTheme ? hudTheme.profileGridlineColor : "transparent"
    readonly property bool markerOutlineDark: overVideo ? false : hudTheme ? hudTheme.profileMarkerOutlineDark : true

    readonly property string labelFontFamily: hudTheme ? hudTheme.profileLabelFontFamily : "Roboto"
    readonly property string labelFontStyleName: hudTheme ? hudTheme.profileLabelFontStyleName : "Medium"
    readonly property real labelFontScale: hudTheme ? hudTheme.profileLabelFontScale : 1.0
    readonly property color minorGridlineColor: hudTheme ? hudTheme.profileMinorGridlineColor : "dimgray"
    readonly property color riderMarkerColor: hudTheme ? hudTheme.riderMarkerColor : "black"

    readonly property real gridlineWidth: mobile ? 1 : 2
    readonly property real minorGridlineWidth: mobile ? 0.5 : 1
}

import QtQuick
import velomira

// The paint of a dial cell, resolved once from the rider's HUD theme and
// whether the bar floats over the video; without a theme the modern look.
QtObject {
    property var hudTheme: null
    property bool overVideo: false

    readonly property VmraConstants _vmra: VmraConstants {}
    readonly property color fontColor: hudTheme ? hudTheme.metricsTextColor : _vmra.smokeWhite
    readonly property color styleColor: hudTheme ? hudTheme.metricsOutlineColor : _vmra.onyx
    readonly property string fontFamilyDisplay: hudTheme ? hudTheme.metricsFontFamily : _vmra.fontFamilyNxxDisplay
    readonly property string fontFamilyLabel: hudTheme ? hudTheme.metricsLabelFontFamily : _vmra.fontFamilyNxxDisplay
    // Over the video the text is outlined in every theme: it must read over any picture.
    readonly property int textStyle: hudTheme && !hudTheme.metricsTextOutlined && !overVideo ? Text.Normal
                                                                                            : Text.Outline
    readonly property int labelInset: hudTheme ? hudTheme.metricsLabelInset : 15
    readonly property real valueColumnRatio: hudTheme ? hudTheme.metricsValueColumnRatio : 0.5
    readonly property real fontScale: hudTheme ? hudTheme.metricsFontScale : 1
}

import QtQuick
import velomira

// The paint of the metrics bar's dial cells, from the HUD theme and whether
// the bar floats over the video. Without a theme the cells keep the modern look.
QtObject {
    id: paint
    property var hudTheme: null
    property bool overVideo: false
    // How much the bar enlarges or shrinks its cells on the way to the window.
    property real renderScale: 1
    // Where the face's labels and units are drawn (DialText), when not on the face itself.
    property Item labelLayer: null
    // The least text size in the cell's own units: the ride screen's floor
    // in window pixels, whatever the bar's scale.
    readonly property int smallestSize: Math.ceil(RideText.smallestPixelSize / Math.max(0.01, renderScale) - 0.01)
    function atLeastSmallest(size) { return Math.max(size, smallestSize) }

    readonly property VmraConstants _constants: VmraConstants {}

    readonly property color fontColor: hudTheme ? hudTheme.metricsTextColor : _constants.smokeWhite
    readonly property color styleColor: hudTheme ? hudTheme.metricsOutlineColor : _constants.onyx
    readonly property string fontFamilyDisplay: hudTheme ? hudTheme.metricsFontFamily : _constants.fontFamilyNxxDisplay
    readonly property string fontFamilyLabel: hudTheme ? hudTheme.metricsLabelFontFamily : _constants.fontFamilyNxxDisplay
    // The face of a figure: the digit face; the label face for a text with
    // letters, and for one drawn smaller than `segmentFigureLimit` window
    // pixels where the digits are segments of their own face: set that small,
    // they lose the decimal point into the next digit ("17.5" reads "175")
    // and a "1" leaves a whole digit's gap ("2 14").
    readonly property int segmentFigureLimit: 32
    function figureFamily(text, pixelSize) {
        if (/[^0-9:.\/ +-]/.test(text))
            return fontFamilyLabel
        return fontFamilyDisplay !== fontFamilyLabel && pixelSize * renderScale < segmentFigureLimit
               ? fontFamilyLabel : fontFamilyDisplay
    }
    // The size of a unit beside a figure of `figureSize`: a unit of capitals
    // only ("W") set at the units' size reads as lower case beside the
    // figure ("120w"); its capitals stand taller than a lower-case letter
    // as large as the figure would.
    function unitSize(text, size, figureSize) {
        return /[A-Z]/.test(text) && !/[a-z]/.test(text) ? Math.max(size, Math.round(figureSize * 0.8)) : size
    }
    // Over the video the digits must read on any picture, so they are always outlined there.
    readonly property int textStyle: hudTheme && !hudTheme.metricsTextOutlined && !overVideo ? Text.Normal : Text.Outline
    // A figure off its target, and one far off it: bright on the dark
    // faces, deep on a face of dark text over a light panel.
    readonly property bool _darkInk: fontColor.hslLightness < 0.5
    readonly property color warningColor: _darkInk ? "#7A4A00" : "yellow"
    readonly property color alertColor: _darkInk ? "#A8200D" : "orangered"
    readonly property int labelInset: hudTheme ? hudTheme.metricsLabelInset : 15
    readonly property real valueColumnRatio: hudTheme ? hudTheme.metricsValueColumnRatio : 0.5
    readonly property real fontScale: hudTheme ? hudTheme.metricsFontScale : 1

    // How tall the digit face's figures are for their pixel size: faces
    // differ, and a tall face must be set smaller so that the two rows of a
    // cell never run into each other.
    readonly property TextMetrics _digit: TextMetrics {
        text: "8"
        font.family: paint.fontFamilyDisplay
        font.bold: true
        font.pixelSize: 100
    }
    readonly property real digitHeightRatio: Math.max(0.1, _digit.tightBoundingRect.height / 100)
    readonly property FontMetrics _digitLine: FontMetrics { font: paint._digit.font }
    // The room a digit face leaves above its digits' ink and below it, per
    // pixel of size: a face drawn with room above may start its line up to
    // 9 units above the cell, and with room below end it up to 3 units
    // below, so its digits sit close to the cell's edges; a face without
    // that room keeps its line inside the cell.
    // (A face whose ink passes its line has less than none: its line moves in.)
    readonly property real _digitRoomAbove: (_digitLine.ascent + _digit.tightBoundingRect.y) / 100
    readonly property real _digitRoomBelow: (_digitLine.descent - _digit.tightBoundingRect.y
                                             - _digit.tightBoundingRect.height) / 100
    // One unit of the room is kept for the outline drawn around the digits.
    function valueRise(pixelSize) { return Math.min(9, _digitRoomAbove * pixelSize - 1) }
    function valueDrop(pixelSize) { return Math.min(3, _digitRoomBelow * pixelSize - 1) }
    // The largest figure size of the cell's first row whose digits take at
    // most `share` of the cell's height.
    function largestValueSize(cellHeight, share) { return Math.floor(share * cellHeight / digitHeightRatio) }
}

import QtQuick
import velomira

// The common frame of the time and workout cells: the design size and the
// HUD paint, resolved once and offered to the cell's own texts.
Rectangle {
    id: root
    width: 281.25
    height: 97.5
    color: "transparent"
    border.width: 0

    property var hudTheme: null
    property bool overVideo: false
    property real renderScale: 1
    // Where the cell's labels and units are drawn, when not on the face itself (DialText).
    property Item labelLayer: null

    readonly property string fontFamilyDisplay: _paint.fontFamilyDisplay
    readonly property string fontFamilyLabel: _paint.fontFamilyLabel
    readonly property color fontColor: _paint.fontColor
    readonly property color styleColor: _paint.styleColor
    readonly property int textStyle: _paint.textStyle
    readonly property int labelInset: _paint.labelInset
    readonly property real fontScale: _paint.fontScale
    readonly property int smallestSize: _paint.smallestSize
    // A size of the design, raised to the ride screen's least text size.
    function legible(size) { return _paint.atLeastSmallest(size) }
    // The size of the first row's figures: the design size, smaller for a tall digit face.
    readonly property int valueSize: Math.min(Math.floor(72 * fontScale + 0.5), _paint.largestValueSize(height, 0.46))

    // How far the first row's figures may rise above the cell and the second
    // row's drop below it, for the digit face in use.
    function valueRise(pixelSize) { return _paint.valueRise(pixelSize) }
    function valueDrop(pixelSize) { return _paint.valueDrop(pixelSize) }
    // The size of a unit beside a figure (DialPaint.unitSize).
    function unitSize(text, size, figureSize) { return _paint.unitSize(text, size, figureSize) }
    // The face of a figure of that text and size (DialPaint.figureFamily).
    function figureFamily(text, pixelSize) { return _paint.figureFamily(text, pixelSize) }

    DialPaint {
        id: _paint
        hudTheme: root.hudTheme
        overVideo: root.overVideo
        renderScale: root.renderScale
    }
}

import QtQuick
import velomira

// One text of a dial face, in the face's paint: a label, a figure or a unit.
// Labels and units are set in the label face, units on their line's foot;
// figures are set bold in the digit face (or, small or with letters, in the
// label face: DialPaint.figureFamily). Given a `smallest` size, a text
// too wide for its room shrinks down to it, and a label or unit then elides.
// Where the face was given a label layer (the dial bar's cached one), its
// labels and units are drawn there, once, and only its figures each frame.
// A figure is drawn from a picture of its glyphs, painted again only when it
// changes (FigureText): on a software rasteriser its outlined glyphs, drawn
// twice at every frame, cost more than twice what the picture does.
FigureText {
    id: dialText
    enum Role { Label, Figure, Unit }

    property int role: DialText.Label
    // The face's paint: its DialPaint, or the AbstractDialItem it stands on.
    required property var paint
    property int smallest: 0
    // Whether the text stands in the face's label layer: labels and units
    // change with a setting or a unit step, figures with every reading.
    property bool cached: role !== DialText.Figure

    // The layer shares the face's origin and size, so a text keeps its x and y there.
    readonly property Item _layer: cached && paint.labelLayer ? paint.labelLayer : null
    property Item _home: null
    on_LayerChanged: if (_home) parent = _layer ? _layer : _home
    Component.onCompleted: {
        _home = parent
        if (_layer)
            parent = _layer
    }

    drawnAsPicture: role === DialText.Figure
    pixelScale: paint.renderScale * Screen.devicePixelRatio
    textFormat: Text.PlainText
    verticalAlignment: role === DialText.Unit ? Text.AlignBottom : Text.AlignTop
    color: paint.fontColor
    style: paint.textStyle
    styleColor: paint.styleColor
    font.family: role === DialText.Figure ? paint.fontFamilyDisplay : paint.fontFamilyLabel
    // A figure's face follows its text and size (DialPaint.figureFamily); the
    // binding waits for the font to settle, since it reads the font it sets.
    Binding on font.family {
        when: dialText.role === DialText.Figure
        value: dialText.paint.figureFamily(dialText.text, dialText.font.pixelSize)
        delayed: true
    }
    font.bold: role === DialText.Figure
    fontSizeMode: smallest > 0 ? Text.HorizontalFit : Text.FixedSize
    minimumPixelSize: Math.max(1, smallest)
    elide: smallest > 0 && role !== DialText.Figure ? Text.ElideRight : Text.ElideNone
}

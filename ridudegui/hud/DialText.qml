import QtQuick
import velomira

// One text of a dial face, in the face's paint: a label, a figure or a unit.
// Labels and units are set in the label face, units on their line's foot;
// figures are set bold in the digit face. Given a `smallest` size, a text
// too wide for its room shrinks down to it, and a label or unit then elides.
Text {
    enum Role { Label, Figure, Unit }

    property int role: DialText.Label
    // The face's paint: its DialPaint, or the AbstractDialItem it stands on.
    required property var paint
    property int smallest: 0

    textFormat: Text.PlainText
    verticalAlignment: role === DialText.Unit ? Text.AlignBottom : Text.AlignTop
    color: paint.fontColor
    style: paint.textStyle
    styleColor: paint.styleColor
    font.family: role === DialText.Figure ? paint.fontFamilyDisplay : paint.fontFamilyLabel
    font.bold: role === DialText.Figure
    fontSizeMode: smallest > 0 ? Text.HorizontalFit : Text.FixedSize
    minimumPixelSize: Math.max(1, smallest)
    elide: smallest > 0 && role !== DialText.Figure ? Text.ElideRight : Text.ElideNone
}

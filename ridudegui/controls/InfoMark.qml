import QtQuick
import velomira

// The small "more on hover" sign after a label: the icon font's circled i,
// which every platform draws (the Unicode sign has no glyph in most fonts),
// a point over the label's text.
Text {
    property real size: ThemeColors.fontCallout
    text: "\uEAC5"
    textFormat: Text.PlainText
    font.family: "tabler-icons"
    font.pointSize: size
    Accessible.ignored: true
}

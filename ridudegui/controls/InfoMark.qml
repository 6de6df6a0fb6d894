import QtQuick

// The small "more on hover" sign after a label: the icon font's circled i,
// which every platform draws (the Unicode sign has no glyph in most fonts).
Text {
    property real size: 15
    text: "\uEAC5"
    textFormat: Text.PlainText
    font.family: "tabler-icons"
    font.pixelSize: size
    Accessible.ignored: true
}

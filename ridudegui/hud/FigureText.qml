import QtQuick

// A plain Text, for a build without Qt's private parts (VELOMIRA_QT_PRIVATE
// off), where figuretext.cpp is left out: the painted figure's two
// properties are taken and change nothing.
Text {
    property real pixelScale: 1.0
    property bool drawnAsPicture: true
}

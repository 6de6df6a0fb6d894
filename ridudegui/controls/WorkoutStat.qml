import QtQuick
import QtQuick.Controls

// One figure of the selected workout: the number, its unit and a caption.
Column {
    id: stat

    property Item pane: null
    property string value: ""
    property string unit: ""
    property string label: ""

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    spacing: 2

    Row {
        spacing: 3
        Label {
            id: number
            text: stat.value
            textFormat: Text.PlainText
            font.pointSize: Qt.application.font.pointSize + 9
            font.weight: Font.Light
            color: pal.windowText
        }
        Label {
            visible: stat.unit !== ""
            y: number.baselineOffset - baselineOffset
            text: stat.unit
            textFormat: Text.PlainText
            font.pointSize: Qt.application.font.pointSize + 0.5
            font.weight: Font.Medium
            color: stat.pane ? stat.pane.mutedText : pal.windowText
        }
    }
    Label {
        text: stat.label
        textFormat: Text.PlainText
        font.pointSize: Qt.application.font.pointSize - 1
        color: stat.pane ? stat.pane.mutedText : pal.windowText
    }
}

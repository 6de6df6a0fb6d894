import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// One range of the workouts pane's ranges popover: its name, the two ends as
// text, and the slider declared inside it.
ColumnLayout {
    id: row

    property Item pane: null
    property string title: ""
    property string lowText: ""
    property string highText: ""
    default property alias slider: slot.data

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Layout.fillWidth: true
    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            color: row.pane ? ThemeColors.mutedText : pal.windowText
            elide: Text.ElideRight
        }
        Label {
            text: row.lowText + " – " + row.highText
            textFormat: Text.PlainText
            color: pal.windowText
            font.weight: Font.Medium
        }
    }
    Item {
        id: slot
        Layout.fillWidth: true
        implicitHeight: 28
    }
}

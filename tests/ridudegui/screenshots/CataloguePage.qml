import QtQuick
import QtQuick.Controls
import velomira

// The ground every catalogue scene stands on: the theme's window colour,
// its palette handed to every control inside, and the calm tooltips.
Pane {
    id: page
    default property alias content: holder.data
    property int pad: 20

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    padding: pad
    background: Rectangle { color: pal.window }
    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.base: pal.base
    palette.alternateBase: pal.alternateBase
    palette.text: pal.text
    palette.button: pal.button
    palette.buttonText: pal.buttonText
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.mid: pal.mid
    font.family: "Inter"

    Item {
        id: holder
        anchors.fill: parent
    }

    CalmToolTips {}
}

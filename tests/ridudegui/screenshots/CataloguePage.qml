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
    ThemePalette.roles: ThemePalette.Controls
    font.family: "Inter"

    Item {
        id: holder
        anchors.fill: parent
    }

    CalmToolTips {}
}

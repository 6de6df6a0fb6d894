import QtQuick
import velomira

// One total of a ride or a queue: its caption over the figure, the row's
// width shared with the figures beside it.
Stat {
    labelFirst: true
    fill: true
    valueSize: ThemeColors.fontTitle
}

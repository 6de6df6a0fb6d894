import QtQuick
import QtQuick.Controls
import velomira

// A sortable column title of the workout list.
Label {
    id: heading

    property Item pane: null
    property string key: ""

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    textFormat: Text.PlainText
    color: pane && pane.sortKey === key ? pal.windowText : pane ? ThemeColors.faintText : pal.windowText
    font.pointSize: ThemeColors.fontCaption
    elide: Text.ElideRight

    TapHandler { onTapped: if (heading.pane) heading.pane.sortBy(heading.key) }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}

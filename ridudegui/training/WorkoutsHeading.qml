import QtQuick
import QtQuick.Controls

// A sortable column title of the workout list.
Label {
    id: heading

    property Item pane: null
    property string key: ""

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    textFormat: Text.PlainText
    color: pane && pane.sortKey === key ? pal.windowText : pane ? pane.faintText : pal.windowText
    font.pointSize: Qt.application.font.pointSize - 0.5
    elide: Text.ElideRight

    TapHandler { onTapped: if (heading.pane) heading.pane.sortBy(heading.key) }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}

import QtQuick
import QtQuick.Layouts
import velomira

// A page's quiet card: a soft rounded block whose children stand in one column
// inside its padding. A page passes its padding, spacing, radius and colour.
Rectangle {
    id: card

    default property alias content: cardColumn.data
    property int pad: 22
    property real spacing: 10

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    radius: 18
    color: ThemeColors.surface
    implicitHeight: cardColumn.implicitHeight + 2 * pad

    ColumnLayout {
        id: cardColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: card.pad
        spacing: card.spacing
    }
}

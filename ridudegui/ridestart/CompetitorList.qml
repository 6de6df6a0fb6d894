import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The list both competitor tables show: a row of headings over a hairline, and
// under it the rows in a rounded frame that rings while the list has focus,
// with a line saying why the list is empty. The tables give the headings, the
// row delegate and what to say; children go into the frame, over the list.
ColumnLayout {
    id: frame

    property alias headings: headingRow.data
    default property alias overlays: listFrame.data
    property alias model: list.model
    property alias delegate: list.delegate
    property alias count: list.count
    property alias currentIndex: list.currentIndex
    property string listName: ""
    property string emptyName: ""
    property string emptyText: ""
    // Whether the empty line shows when the list is empty (a table may say
    // something else while its rows load).
    property bool emptyShown: true
    // Space and Return activate the current row.
    property bool activatable: false
    readonly property bool listFocused: list.activeFocus
    readonly property real listWidth: list.width

    signal activated(int row)

    function focusRow(row) {
        list.currentIndex = row
        list.forceActiveFocus()
    }

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    spacing: 6

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 30
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: ThemeColors.hairline
        }
        RowLayout {
            id: headingRow
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 24
            spacing: 8
        }
    }

    Rectangle {
        id: listFrame
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 120
        color: "transparent"
        radius: 10
        border.width: list.activeFocus ? 1 : 0
        border.color: ThemeColors.focusRing

        ListView {
            id: list
            objectName: frame.listName
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            ScrollBar.vertical: ScrollBar {}

            Keys.onPressed: (event) => {
                if (frame.activatable
                        && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                    frame.activated(list.currentIndex)
                    event.accepted = true
                }
            }
        }

        Label {
            objectName: frame.emptyName
            anchors.centerIn: parent
            width: list.width - 24
            visible: list.count === 0 && frame.emptyShown
            text: frame.emptyText
            font.family: "Inter"
            color: ThemeColors.mutedText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// What every Settings pane shares: the theme's palette, a vertically scrolling
// column clear of the edges, and the closing space under the last card.
Rectangle {
    id: frame

    readonly property SystemPalette pal: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property color muted: ThemeColors.mutedText
    default property alias cards: column.data
    property alias scrollView: scroller

    color: pal.window


    ScrollView {
        id: scroller
        objectName: "paneScroll"
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth
        // A pane taller than the window shows its bar all the time: the
        // style's bar would otherwise appear only while scrolling, and
        // nothing would tell that more settings lie below.
        ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            id: paneContent
            x: 9
            width: frame.width - 18 - (scroller.ScrollBar.vertical.visible ? scroller.ScrollBar.vertical.width : 0)
            spacing: 28

            ColumnLayout {
                id: column
                Layout.fillWidth: true
                spacing: 28
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 16
            }
        }
    }
    // Tab brings each setting it reaches into sight.
    FocusInView { flickable: scroller.contentItem; within: paneContent }
}

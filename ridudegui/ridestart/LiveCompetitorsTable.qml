import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The riders on the same web ride right now, with how far each has ridden.
// For reading only: no selection, no sorting.
Item {
    id: table

    property var competitorsModel: null
    // The computer has no network: nobody's riding can be known.
    property bool offline: false

    readonly property bool compact: width < 560
    readonly property int distanceColWidth: compact ? 90 : 140

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    ThemePalette.roles: ThemePalette.Controls | ThemePalette.Link

    CompetitorList {
        id: frame
        anchors.fill: parent
        listName: "liveCompetitorsList"
        emptyName: "liveEmpty"
        emptyText: table.offline ? qsTr("You're offline. Riders on this ride show once you're connected.")
                                 : qsTr("No riders are currently on this ride.")
        model: table.competitorsModel

        headings: [
            Label {
                Layout.fillWidth: true
                text: qsTr("Name")
                font.family: "Inter"
                font.weight: Font.Medium
                color: ThemeColors.mutedText
                elide: Text.ElideRight
            },
            Label {
                Layout.preferredWidth: table.distanceColWidth
                text: table.compact ? qsTr("Distance") : qsTr("Current Distance")
                horizontalAlignment: Text.AlignRight
                font.family: "Inter"
                font.weight: Font.Medium
                color: ThemeColors.mutedText
            }
        ]

        delegate: Rectangle {
            required property int index
            required property string nameRole
            required property string distanceRole
            width: ListView.view.width
            height: 30
            radius: 8
            color: index % 2 === 1 ? ThemeColors.rowStripe : "transparent"
            border.width: ListView.isCurrentItem && frame.listFocused ? 1 : 0
            border.color: pal.highlight

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 24
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: nameRole
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    color: pal.text
                    elide: Text.ElideRight
                }
                Label {
                    Layout.preferredWidth: table.distanceColWidth
                    text: distanceRole
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    font.family: "Inter"
                    color: pal.text
                    elide: Text.ElideRight
                }
            }
            TapHandler { onTapped: frame.focusRow(index) }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The riders on the same web ride right now, with how far each has ridden.
// For reading only: no selection, no sorting.
Item {
    id: table

    property var competitorsModel: null

    readonly property color mutedText: ThemeColors.mutedText
    readonly property color zebra: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.03)
    readonly property color hairline: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.09)
    readonly property bool compact: width < 560
    readonly property int distanceColWidth: compact ? 90 : 140

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.base: pal.base
    palette.alternateBase: pal.alternateBase
    palette.text: pal.text
    palette.button: pal.button
    palette.buttonText: pal.buttonText
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.link: ThemeColors.link
    palette.mid: pal.mid

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: table.hairline
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 24
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Name")
                    font.family: "Inter"
                    font.weight: Font.Medium
                    color: table.mutedText
                    elide: Text.ElideRight
                }
                Label {
                    Layout.preferredWidth: table.distanceColWidth
                    text: table.compact ? qsTr("Distance") : qsTr("Current Distance")
                    horizontalAlignment: Text.AlignRight
                    font.family: "Inter"
                    font.weight: Font.Medium
                    color: table.mutedText
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            color: "transparent"
            radius: 10
            border.width: list.activeFocus ? 1 : 0
            border.color: Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.5)

            ListView {
                id: list
                objectName: "liveCompetitorsList"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                model: table.competitorsModel
                ScrollBar.vertical: ScrollBar {}

                delegate: Rectangle {
                    required property int index
                    required property string nameRole
                    required property string distanceRole
                    width: ListView.view.width
                    height: 30
                    radius: 8
                    color: index % 2 === 1 ? table.zebra : "transparent"
                    border.width: ListView.isCurrentItem && list.activeFocus ? 1 : 0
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
                    TapHandler {
                        onTapped: {
                            list.currentIndex = index
                            list.forceActiveFocus()
                        }
                    }
                }
            }

            Label {
                anchors.centerIn: parent
                width: list.width - 24
                visible: list.count === 0
                text: qsTr("No riders are currently on this ride.")
                font.family: "Inter"
                color: pal.windowText
                opacity: 0.7
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }
}

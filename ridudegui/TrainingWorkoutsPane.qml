import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The workouts of the service's library and the rider's own files; the
// chosen one is ridden on a road picked next.
Pane {
    id: pane

    property QtObject t: null
    property string actionText: qsTr("Choose a Ride")
    property string hintText: qsTr("Click a heading to sort · double-click a workout to choose a ride")

    readonly property var rows: t && t.workouts ? t.workouts : []
    property string selectedKey: ""
    readonly property var selected: rows.find(r => r.key === selectedKey) || (rows.length ? rows[0] : null)

    padding: 0
    background: null
    font.family: "Inter"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)
    readonly property color hairline: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.09)

    function ride(row) {
        if (t && row)
            t.rideWorkout(row.key)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Label { text: pane.hintText; color: pane.mutedText; font.pointSize: Qt.application.font.pointSize - 1 }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: pane.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Keys.onReturnPressed: pane.ride(pane.selected)
            delegate: Rectangle {
                id: line
                required property var modelData
                width: list.width
                height: 44
                radius: 8
                color: pane.selected && pane.selected.key === modelData.key
                       ? Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.14) : "transparent"
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: pane.hairline }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 14
                    Label {
                        Layout.fillWidth: true
                        text: line.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.weight: Font.DemiBold
                    }
                    Label { Layout.preferredWidth: 120; text: line.modelData.source === "mine" ? qsTr("My workouts") : line.modelData.typeName; textFormat: Text.PlainText; color: pane.mutedText; elide: Text.ElideRight }
                    Label { Layout.preferredWidth: 80; text: line.modelData.durationText; color: pane.mutedText; horizontalAlignment: Text.AlignRight }
                    Label { Layout.preferredWidth: 70; text: line.modelData.tssText; color: pane.mutedText; horizontalAlignment: Text.AlignRight }
                }
                TapHandler {
                    onTapped: pane.selectedKey = line.modelData.key
                    onDoubleTapped: pane.ride(line.modelData)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: pane.selected ? pane.selected.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: pane.mutedText
            }
            PrimaryButton {
                text: pane.actionText
                enabled: !!pane.t && !!pane.selected
                onClicked: pane.ride(pane.selected)
            }
        }
    }
}

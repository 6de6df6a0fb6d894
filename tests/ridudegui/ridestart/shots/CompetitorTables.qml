import QtQuick
import QtQuick.Layouts
import velomira

// The competitor tables and the workout graph beside each other, at the sizes
// the ride-start page gives them (wide and compact).
Rectangle {
    id: root
    property bool compact: false
    // Three rows picked to race, as a rider sees them on the ride-start page.
    property bool picked: false
    property int tableWidth: compact ? 520 : 900
    // The earlier rides on their way, or not come, with or without a network.
    property bool recordedLoading: false
    property bool recordedFailed: false
    property bool offline: false
    width: tableWidth
    height: compact ? 760 : 640
    color: pal.window
    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    QtObject {
        id: pickedRows
        property int selectionRevision: 0
        property int selectedCompetitorCount: 3
        property int maxSelectedCompetitors: 15
        property int recordedSortColumn: 3
        property bool recordedSortAscending: true
        function isCompetitorSelectedAtProxyRow(row) { return row === 0 || row === 1 || row === 4 }
        function toggleCompetitorSelection(row) {}
        function toggleRecordedSort(column) {}
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        RecordedCompetitorsTable {
            Layout.fillWidth: true
            Layout.preferredHeight: root.compact ? 400 : 300
            competitorsModel: typeof recordedModel === "undefined" ? null : recordedModel
            selectionBackend: root.picked ? pickedRows : null
            filterEnabled: true
            filterChecked: false
            tcxButtonVisible: true
            loading: root.recordedLoading
            failed: root.recordedFailed
            offline: root.offline
        }
        LiveCompetitorsTable {
            Layout.fillWidth: true
            Layout.preferredHeight: 170
            competitorsModel: typeof liveModel === "undefined" ? null : liveModel
            offline: root.offline
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12
            WorkoutPowerGraph {
                Layout.fillWidth: true
                Layout.fillHeight: true
                powerSamples: typeof graphSamples === "undefined" ? [] : graphSamples
                maxPowerWatts: 300
                workoutDurationSeconds: 1200
                ftp: 250
            }
            WorkoutPowerGraph {
                Layout.fillWidth: true
                Layout.fillHeight: true
                raised: true
                powerSamples: typeof graphSamples === "undefined" ? [] : graphSamples
                maxPowerWatts: 300
                workoutDurationSeconds: 1200
                ftp: 250
                ftpLineColor: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.55)
            }
        }
    }
}

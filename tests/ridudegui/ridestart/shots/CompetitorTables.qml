import QtQuick
import QtQuick.Layouts
import velomira

// The competitor tables and the workout graph beside each other, at the sizes
// the ride-start page gives them (wide and compact).
Rectangle {
    id: root
    property bool compact: false
    width: compact ? 520 : 900
    height: compact ? 760 : 640
    color: pal.window
    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        RecordedCompetitorsTable {
            Layout.fillWidth: true
            Layout.preferredHeight: root.compact ? 400 : 300
            competitorsModel: typeof recordedModel === "undefined" ? null : recordedModel
            selectionBackend: typeof selection === "undefined" ? null : selection
            filterEnabled: true
            filterChecked: false
            tcxButtonVisible: true
        }
        LiveCompetitorsTable {
            Layout.fillWidth: true
            Layout.preferredHeight: 170
            competitorsModel: typeof liveModel === "undefined" ? null : liveModel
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

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// One workout's graphs at the sizes and in the tiles the screens give them:
// the details panel's large graph and a list row's thumbnail (two samples a
// block), the ride start's graph (one sample a second) and the home card's.
Rectangle {
    id: scene
    width: 980
    height: 560
    color: pal.window

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)
    readonly property var row: typeof workoutRow === "undefined" ? ({}) : workoutRow
    readonly property var series: typeof workoutSeries === "undefined" ? ({}) : workoutSeries
    readonly property int ftp: typeof workoutFtp === "undefined" ? 250 : workoutFtp

    component Caption: Label {
        color: scene.mutedText
        font.family: "Inter"
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 20
        columns: 2
        rowSpacing: 8
        columnSpacing: 20

        Caption { text: "Details panel" }
        Caption { text: "List row" }

        Rectangle {
            Layout.preferredWidth: 456
            Layout.preferredHeight: 220
            radius: 16
            color: ThemeColors.surface2
            WorkoutPowerGraph {
                anchors.fill: parent
                anchors.margins: 14
                anchors.topMargin: 20
                raised: true
                powerSamples: scene.row.samples || []
                maxPowerWatts: scene.row.maxPower || 1
                workoutDurationSeconds: scene.row.graphSeconds || 1
                ftp: scene.ftp
                ftpLineColor: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.55)
            }
        }
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 136
            Layout.preferredHeight: 38
            radius: 8
            color: ThemeColors.surface2
            WorkoutPowerGraph {
                anchors.fill: parent
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                anchors.leftMargin: 7
                anchors.rightMargin: 7
                powerSamples: scene.row.samples || []
                maxPowerWatts: scene.row.maxPower || 1
                workoutDurationSeconds: scene.row.graphSeconds || 1
                ftp: scene.ftp
                ftpLineColor: "transparent"
            }
        }

        Caption { text: "Ride start" }
        Caption { text: "Home" }

        Rectangle {
            Layout.preferredWidth: 456
            Layout.preferredHeight: 220
            radius: 16
            color: ThemeColors.surface2
            WorkoutPowerGraph {
                anchors.fill: parent
                anchors.margins: 14
                anchors.topMargin: 20
                raised: true
                powerSamples: scene.series.samples || []
                maxPowerWatts: scene.series.maxPower || 1
                workoutDurationSeconds: scene.series.graphSeconds || 1
                ftp: scene.ftp
                ftpLineColor: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.55)
            }
        }
        WorkoutPowerGraph {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 440
            Layout.preferredHeight: 70
            powerSamples: scene.row.samples || []
            maxPowerWatts: scene.row.maxPower || 1
            workoutDurationSeconds: scene.row.graphSeconds || 1
            ftp: scene.ftp
            ftpLineColor: pal.mid
        }
        Item { Layout.fillHeight: true }
    }
}

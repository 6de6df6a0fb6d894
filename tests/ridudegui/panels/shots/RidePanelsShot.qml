import QtQuick
import QtPositioning
import velomira

// The ride panels over a stand-in video: the live map with the competitors
// close by, the race ranking below it and, on the right half, the cue sheet
// of a workout. A second ranking, short of room, shows the window of rows
// around the rider and the final standings.
Rectangle {
    id: scene
    width: 1280
    height: 720
    gradient: Gradient {
        GradientStop { position: 0; color: "#7fa7c9" }
        GradientStop { position: 0.55; color: "#c9d6c0" }
        GradientStop { position: 0.56; color: "#5f7a45" }
        GradientStop { position: 1; color: "#3c4f2c" }
    }

    readonly property var riderCoordinate: QtPositioning.coordinate(46.5005, 7.5005)

    LiveMap {
        id: map
        x: scene.width - width - 15
        y: 15
        height: scene.width / 8
        width: 1.3 * height
        showPathOnMap: true
        competitors: raceCompetitors
        activityMetrics: QtObject {
            property var geoPosition: ({ coordinate: scene.riderCoordinate, bearing: 25 })
        }
        ride: QtObject {
            function getCoordinates() {
                var points = []
                // Through the rider's place, the fifteenth point.
                for (var i = -15; i < 25; ++i)
                    points.push(QtPositioning.coordinate(46.5005 + i * 0.0003, 7.5005 + i * 0.0002 + 0.0004 * Math.sin(i / 4)))
                return points
            }
        }
    }

    Ranking {
        objectName: "liveRanking"
        x: scene.width - width - 15
        y: map.y + map.height + 15
        competitors: raceCompetitors
        guiScale: 0.5
    }

    Ranking {
        objectName: "windowedRanking"
        x: 15
        y: 15
        competitors: finishedCompetitors
        guiScale: 0.5
        maxHeight: 260
    }

    WorkoutCueSheet {
        x: 420
        y: 15
        guiScale: 0.5
        workoutPlayer: QtObject {
            property string workoutName: "Sweet spot 3 × 10 with a long cool-down"
            property int currentIntervalNr: 2
            property real ratioOfCurrentInterval: 0.4
            property var intervalListModel: ListModel {
                property string maximumSummaryString: "10:00 150 - 250 W 90 RPM"
                ListElement { summary: "5:00 Free ride"; currentInterval: false }
                ListElement { summary: "10:00 150 - 250 W 90 RPM"; currentInterval: false }
                ListElement { summary: "10:00 230 W 90 RPM"; currentInterval: true }
                ListElement { summary: "3:00 120 W"; currentInterval: false }
                ListElement { summary: "10:00 230 W 90 RPM"; currentInterval: false }
                ListElement { summary: "3:00 120 W"; currentInterval: false }
                ListElement { summary: "10:00 230 W 90 RPM"; currentInterval: false }
                ListElement { summary: "8:00 100 W"; currentInterval: false }
            }
        }
    }
}

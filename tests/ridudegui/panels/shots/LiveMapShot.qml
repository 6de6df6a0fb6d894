import QtQuick
import QtPositioning
import velomira

// The live map over a stand-in ride: the rider heading north-east along a
// route, tiles from the catalogue program's own tile server.
Rectangle {
    width: 420
    height: 330
    color: "#1d2a33"

    LiveMap {
        x: 20
        y: 20
        width: 1.3 * 220
        height: 220
        showPathOnMap: true
        activityMetrics: QtObject {
            property var geoPosition: ({ coordinate: QtPositioning.coordinate(46.5005, 7.5005), bearing: 25 })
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
}

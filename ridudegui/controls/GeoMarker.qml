import QtQuick
import QtQuick.Shapes
import velomira

// A pin whose tip marks (pinPointX, pinPointY) in the parent's coordinates.
Item {
    id: marker
    property real pinPointX: 50
    property real pinPointY: 0
    property color fillColor: "orangered"
    property bool outlineDark: true
    property bool outlineBold: true
    // Inside a map drawn scaled, 1 / that scale keeps the outline's width on screen.
    property real strokeScale: 1.0

    width: 100
    height: 166
    x: pinPointX - width / 2
    y: pinPointY - height

    SteadyShape {
        id: geoMarker
        anchors.fill: parent
        antialiasing: true
        // The vendor renderer draws the fill white on some drivers.
        vendorExtensionsEnabled: false
        containsMode: Shape.FillContains

        ShapePath {
            id: geoMarkerShape
            readonly property real lineTop: marker.height / 2.4
            strokeColor: marker.outlineDark ? "#60353839" : "#60F5F5F5"
            strokeWidth: (marker.outlineBold ? 2.5 : 1.5) * marker.strokeScale
            fillColor: marker.fillColor
            fillRule: ShapePath.WindingFill
            capStyle: ShapePath.RoundCap
            startX: marker.width / 2
            startY: marker.height
            PathLine { x: marker.width / 10; y: geoMarkerShape.lineTop }
            PathArc {
                x: marker.width - marker.width / 10
                y: geoMarkerShape.lineTop
                radiusX: marker.width / 2
                radiusY: geoMarkerShape.lineTop / 2
                useLargeArc: true
            }
            PathLine { x: marker.width / 2; y: marker.height }
        }
    }
}

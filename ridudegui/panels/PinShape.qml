import QtQuick
import QtQuick.Shapes
import velomira

// A rider's pin: a round head narrowing to its tip at the bottom middle, the
// sides touching the head's circle. The map stands it on a point, the ranking
// beside a name.
Item {
    id: pin

    property color fillColor: "orangered"
    property color strokeColor: "#60F5F5F5"
    property real strokeWidth: 1.5
    // Drawn small, the outline wants multisampling to stay smooth.
    property bool smoothed: false

    readonly property real r: width / 2
    readonly property real _d: Math.max(r + 0.01, height - r)
    readonly property real _sinA: Math.sqrt(Math.max(0, 1 - r * r / (_d * _d)))
    readonly property real _cosA: r / _d

    SteadyShape {
        anchors.fill: parent
        antialiasing: true
        layer.enabled: pin.smoothed
        layer.samples: 4
        vendorExtensionsEnabled: false
        ShapePath {
            strokeColor: pin.strokeColor
            strokeWidth: pin.strokeWidth
            fillColor: pin.fillColor
            startX: pin.r
            startY: pin.height
            PathLine { x: pin.r - pin.r * pin._sinA; y: pin.r + pin.r * pin._cosA }
            PathArc {
                x: pin.r + pin.r * pin._sinA
                y: pin.r + pin.r * pin._cosA
                radiusX: pin.r
                radiusY: pin.r
                useLargeArc: true
            }
            PathLine { x: pin.r; y: pin.height }
        }
    }
}

import QtQuick
import QtQuick.Shapes
import velomira

Item {
    id: chevron

    property color color: "gray"
    property bool up: false

    implicitWidth: 10
    implicitHeight: 6

    SteadyShape {
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4
        ShapePath {
            strokeColor: chevron.color
            strokeWidth: 1.6
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 1
            startY: chevron.up ? chevron.height - 1 : 1
            PathLine { x: chevron.width / 2; y: chevron.up ? 1 : chevron.height - 1 }
            PathLine { x: chevron.width - 1; y: chevron.up ? chevron.height - 1 : 1 }
        }
    }
}

import QtQuick
import QtQuick.Shapes

// Rounds the corners of the item it fills. With a graphics API the host draws
// itself into a layer cut by `mask`:
//     layer.enabled: corners.masked
//     layer.effect: OpacityMask { maskSource: corners.mask }
// (bound by id: an effect's parent is the host's parent, not the host). The
// software renderer has no shader effects; there the four corners are covered
// in `backdrop`, the opaque colour behind the host, when one is given.
Item {
    id: corners

    property real radius: 0
    property bool topCornersOnly: false
    property color backdrop: "transparent"
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software
    readonly property bool masked: radius > 0 && !software
    readonly property Item mask: maskItem

    Item {
        id: maskItem
        anchors.fill: parent
        visible: false
        layer.enabled: corners.masked
        Rectangle {
            anchors.fill: parent
            radius: corners.radius
            color: "black"
        }
        Rectangle {
            visible: corners.topCornersOnly
            width: parent.width
            height: parent.height / 2
            y: parent.height / 2
            color: "black"
        }
    }

    // Top left, top right, bottom right, bottom left: each piece is the top
    // left one turned by a quarter more.
    Repeater {
        model: corners.software && corners.radius > 0 && corners.backdrop.a > 0
               ? (corners.topCornersOnly ? 2 : 4) : 0
        Shape {
            id: piece
            required property int index
            readonly property real size: Math.min(corners.radius, corners.width / 2, corners.height / 2)
            width: size
            height: size
            x: index === 1 || index === 2 ? corners.width - size : 0
            y: index >= 2 ? corners.height - size : 0
            rotation: 90 * index
            antialiasing: true
            ShapePath {
                strokeWidth: -1
                fillColor: corners.backdrop
                startX: 0
                startY: 0
                PathLine { x: piece.size; y: 0 }
                PathArc {
                    x: 0
                    y: piece.size
                    radiusX: piece.size
                    radiusY: piece.size
                    direction: PathArc.Counterclockwise
                }
                PathLine { x: 0; y: 0 }
            }
        }
    }
}

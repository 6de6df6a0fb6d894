import QtQuick
import QtQuick.Shapes
import velomira

// Rounds the corners of the item it fills. With a graphics API the host draws
// itself into a layer cut by `mask`:
//     readonly property Item cornerMask: corners.mask
//     layer.enabled: corners.masked
//     layer.effect: OpacityMask { maskSource: source ? source.sourceItem.cornerMask : null }
// (an effect's parent is the host's parent, not the host; its source is the
// host's layer, whose source item is the host). The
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

    // Each corner piece reaches a pixel beyond the edges, so that a picture
    // at a fractional position shows no half-covered line along them.
    SteadyShape {
        id: covers
        readonly property real r: Math.min(corners.radius, corners.width / 2, corners.height / 2)
        readonly property real w: corners.width
        readonly property real h: corners.height
        readonly property color bottomFill: corners.topCornersOnly ? "transparent" : corners.backdrop
        anchors.fill: parent
        visible: corners.software && corners.radius > 0 && corners.backdrop.a > 0
        antialiasing: true

        ShapePath {
            strokeWidth: -1
            fillColor: corners.backdrop
            startX: -1; startY: -1
            PathLine { x: covers.r; y: -1 }
            PathLine { x: covers.r; y: 0 }
            PathArc { x: 0; y: covers.r; radiusX: covers.r; radiusY: covers.r; direction: PathArc.Counterclockwise }
            PathLine { x: -1; y: covers.r }
            PathLine { x: -1; y: -1 }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: corners.backdrop
            startX: covers.w + 1; startY: -1
            PathLine { x: covers.w + 1; y: covers.r }
            PathLine { x: covers.w; y: covers.r }
            PathArc { x: covers.w - covers.r; y: 0; radiusX: covers.r; radiusY: covers.r; direction: PathArc.Counterclockwise }
            PathLine { x: covers.w - covers.r; y: -1 }
            PathLine { x: covers.w + 1; y: -1 }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: covers.bottomFill
            startX: covers.w + 1; startY: covers.h + 1
            PathLine { x: covers.w - covers.r; y: covers.h + 1 }
            PathLine { x: covers.w - covers.r; y: covers.h }
            PathArc { x: covers.w; y: covers.h - covers.r; radiusX: covers.r; radiusY: covers.r; direction: PathArc.Counterclockwise }
            PathLine { x: covers.w + 1; y: covers.h - covers.r }
            PathLine { x: covers.w + 1; y: covers.h + 1 }
        }
        ShapePath {
            strokeWidth: -1
            fillColor: covers.bottomFill
            startX: -1; startY: covers.h + 1
            PathLine { x: -1; y: covers.h - covers.r }
            PathLine { x: 0; y: covers.h - covers.r }
            PathArc { x: covers.r; y: covers.h; radiusX: covers.r; radiusY: covers.r; direction: PathArc.Counterclockwise }
            PathLine { x: covers.r; y: covers.h + 1 }
            PathLine { x: -1; y: covers.h + 1 }
        }
    }
}

import QtQuick
import QtQuick.Shapes
import velomira

// Over the workout-targets cell, push or ease off: drawn as a path, since not
// every HUD face has the triangles.
Item {
    id: root
    property real target: 0
    property real power: 0
    // How far from the cell's left edge the arrow stands.
    property real inset: 8

    SteadyShape {
        id: arrow
        objectName: "powerTargetArrow"
        readonly property int direction: root.target <= 0 || root.power <= 0 ? 0
                                         : root.power < 0.95 * root.target ? 1
                                         : root.power > 1.05 * root.target ? -1 : 0
        readonly property int level: direction === 0 ? 0
                                     : Math.abs(root.power - root.target) > 0.10 * root.target ? 2 : 1
        visible: direction !== 0
        x: root.inset
        y: (root.height - height) / 2 - 0.06 * root.height
        width: 26
        height: 22
        ShapePath {
            fillColor: arrow.level === 2 ? "orangered" : "yellow"
            strokeColor: ThemeColors.pictureRim
            strokeWidth: 1.5
            startX: 0; startY: arrow.direction > 0 ? 22 : 0
            PathLine { x: 26; y: arrow.direction > 0 ? 22 : 0 }
            PathLine { x: 13; y: arrow.direction > 0 ? 0 : 22 }
            PathLine { x: 0; y: arrow.direction > 0 ? 22 : 0 }
        }
    }
}

import QtQuick
import velomira

// The Choose Workout window at its opening size, or lower than 640 px.
Item {
    id: scene
    required property var wcd
    property int windowHeight: 820
    width: 1280
    height: windowHeight
    WorkoutChooserDialog { anchors.fill: parent; wcd: scene.wcd }
}

import QtQuick
import velomira

// The dial bar at the foot of a still of the ride's video, or docked under it.
Rectangle {
    id: scene
    width: 1400
    height: 300
    color: "black"
    property string message: ""

    readonly property bool docked: !hudControl.showTransparentProfile
    readonly property bool vertical: !hudControl.metricsHorizontally

    Image {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: scene.docked ? parent.height - dockedStrip.height : parent.height
        source: "qrc:/res/splash-screen.jpg"
        fillMode: Image.PreserveAspectCrop
    }
    Rectangle {
        id: dockedStrip
        visible: scene.docked
        anchors.bottom: parent.bottom
        width: parent.width
        height: bar.sevenCellHeight + 12
        color: "#202224"
    }
    RideDialBar {
        id: bar
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: scene.docked ? 6 : (scene.vertical ? 25 : 10)
        width: scene.width
        fillWidth: scene.docked
        maxHeight: bar.sevenCellHeight
        activityMetrics: hudMetrics
        guiControl: hudControl
        workoutPlayer: hudWorkoutPlayer
    }
    MessageItem {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 10
        messageText: scene.message
        maxWidth: scene.width * 0.6
        fontSize: 36
        guiScale: bar.scaleFactor * 2
        guiControl: hudControl
    }
}

import QtQuick
import velomira

// The dial bar at the foot of a still of the ride's video, or docked under
// it, as the ride screen of a window of this size places it.
Rectangle {
    id: scene
    width: 1280
    height: 720
    color: "black"
    property string message: ""
    // A plain frame in place of the still (a white sky, a green field).
    property color frame: "transparent"

    readonly property bool docked: !hudControl.showTransparentProfile
    readonly property bool vertical: !hudControl.metricsHorizontally
    // The docked row of the ride screen: the height of seven cells across the window.
    readonly property real dockedRowHeight: Math.round(97.5 * (width - 30) / (7 * 281.25))

    Image {
        id: still
        objectName: "hudStill"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: scene.docked ? parent.height - dockedStrip.height : parent.height
        source: "qrc:/res/splash-screen.jpg"
        fillMode: Image.PreserveAspectCrop
    }
    Rectangle {
        objectName: "hudFrame"
        anchors.fill: still
        visible: scene.frame.a > 0
        color: scene.frame
    }
    Rectangle {
        id: dockedStrip
        visible: scene.docked
        anchors.bottom: parent.bottom
        width: parent.width
        height: scene.dockedRowHeight
        color: "#202224"
    }
    RideDialBar {
        id: bar
        objectName: "rideDialBar"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: scene.docked ? 0 : (scene.vertical ? 25 : 15)
        width: scene.width
        fillWidth: scene.docked
        maxHeight: scene.dockedRowHeight
        activityMetrics: hudMetrics
        guiControl: hudControl
        workoutPlayer: hudWorkoutPlayer
    }
    MessageItem {
        objectName: "topMessage"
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

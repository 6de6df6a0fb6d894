import QtQuick
import Qt.labs.settings
import velomira

// The workout's flashing texts over the lower middle of the video: the
// countdown to the next interval, the workout's message or, while paused, the
// paused notice; it also sounds the interval beeps.
Item {
    id: root

    property var workoutPlayer: null
    property real guiScale: 0.5

    readonly property bool playBeeps: _settings.playBeeps

    VmraConstants { id: constants }

    Settings {
        id: _settings
        category: "workouts"
        property bool playBeeps: true
    }

    WorkoutBeepPlayer {
        id: beepPlayer
        active: root.playBeeps
    }

    WorkoutMessageItemBackend {
        id: backend
        workoutPlayer: root.workoutPlayer
        onPlayLowBeepChanged: if (playLowBeep && root.playBeeps) beepPlayer.playLow()
        onPlayHighBeepChanged: if (playHighBeep && root.playBeeps) beepPlayer.playHigh()
    }

    Text {
        id: flashText
        objectName: "workoutCountdown"
        visible: root.workoutPlayer !== null && root.workoutPlayer.intervalChangeImminent
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        text: backend.intervalTimeToGo
        color: constants.smokeWhite
        style: Text.Outline
        font.family: constants.fontFamily
        font.pixelSize: Math.trunc(256 * root.guiScale)
    }

    component BottomText: Text {
        width: root.width
        anchors.bottom: parent.bottom
        anchors.bottomMargin: height / 30
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: constants.smokeWhite
        style: Text.Outline
        font.family: "Inter"
        font.weight: Font.Medium
        font.pixelSize: Math.trunc(64 * root.guiScale)
    }

    BottomText {
        id: messageText
        objectName: "workoutMessage"
        visible: root.workoutPlayer !== null && root.workoutPlayer.currentMessage !== "" && !root.workoutPlayer.paused
        text: backend.messageText
    }

    BottomText {
        id: pausedText
        objectName: "workoutPausedNotice"
        visible: root.workoutPlayer !== null && root.workoutPlayer.paused
        text: qsTr("Workout is paused, start cycling to continue.")
    }
}

import QtQuick
import velomira

// The row of the ride's profiles: the whole ride, the window that moves with
// the rider and, on a workout ride, the workout pane, in the chosen mode.
Item {
    id: row
    property var guiControl: null
    property var ride: _emptyRide
    property var activityMetrics: null
    property var competitors: null
    property var workoutPlayer: null
    property real guiScale: 1
    property bool overVideo: true
    property var hudTheme: guiControl ? guiControl.hudTheme : null
    readonly property alias mode: profileRow.state

    Ride { id: _emptyRide }

    ProfilePaint {
        id: _paint
        hudTheme: row.hudTheme
        overVideo: row.overVideo
    }

    function nextState() {
        const cycle = row.workoutPlayer ? ["workout", "workoutAndCompleteProfile", "onlyComplete"]
                                        : ["default", "onlyZoomed", "onlyComplete"]
        const at = cycle.indexOf(profileRow.state)
        // From here on the row holds its own mode.
        profileRow.state = at < 0 ? profileRow.state : cycle[(at + 1) % cycle.length]
        if (row.guiControl)
            row.guiControl.setProfileModeAsString(profileRow.state)
    }

    Row {
        id: profileRow
        objectName: "profileRow"
        width: row.width
        height: row.height
        spacing: 0
        state: row.guiControl ? row.guiControl.profileModeVal : "default"

        Loader {
            id: workoutProfileLoader
            objectName: "workoutProfileLoader"
            property real baseWidth: row.width
            width: baseWidth
            height: row.height
            visible: false
            active: row.workoutPlayer !== null
            asynchronous: true
            sourceComponent: workoutFrame
            onLoaded: {
                console.debug("Workout profile item loaded")
                item.workoutPlayer = row.workoutPlayer
            }
        }

        RidersAndProfileItem {
            id: completeProfile
            objectName: "completeProfile"
            moving: false
            clip: true
            height: row.height
            width: row.width / 2
            visible: false
            guiScale: row.guiScale
            overVideo: row.overVideo
            hudTheme: row.hudTheme
            ride: row.ride
            activityMetrics: row.activityMetrics
            raceCompetitors: row.competitors
        }

        RidersAndProfileItem {
            id: movingProfile
            objectName: "movingProfile"
            moving: true
            clip: true
            height: row.height
            width: row.width / 2
            visible: false
            guiScale: row.guiScale
            overVideo: row.overVideo
            hudTheme: row.hudTheme
            ride: row.ride
            activityMetrics: row.activityMetrics
            raceCompetitors: row.competitors
        }

        states: [
            State {
                name: "default"
                PropertyChanges { target: completeProfile; visible: true; width: row.width / 2; fullWidth: false }
                PropertyChanges { target: movingProfile; visible: true; width: row.width / 2; fullWidth: false }
            },
            State {
                name: "onlyZoomed"
                PropertyChanges { target: movingProfile; visible: true; width: row.width; fullWidth: true }
            },
            State {
                name: "onlyComplete"
                PropertyChanges { target: completeProfile; visible: true; width: row.width; fullWidth: true }
            },
            State {
                name: "workout"
                PropertyChanges { target: workoutProfileLoader; visible: row.workoutPlayer !== null; width: row.width }
            },
            State {
                name: "workoutAndCompleteProfile"
                PropertyChanges { target: workoutProfileLoader; visible: row.workoutPlayer !== null; width: row.width / 2 }
                PropertyChanges { target: completeProfile; visible: true; width: row.width / 2; fullWidth: false }
            }
        ]
    }

    Component {
        id: workoutFrame
        Rectangle {
            id: frame
            objectName: "workoutFrame"
            property var workoutPlayer: null
            border.color: _paint.borderColor
            border.width: _paint.borderWidth
            color: _paint.groundColor
            // The frame is never dimmed; the strip inside dims its own lines.
            opacity: 1
            WorkoutStrip {
                objectName: "workoutStrip"
                anchors.fill: parent
                anchors.margins: _paint.inset
                workoutPlayer: frame.workoutPlayer
                activityMetrics: row.activityMetrics
                guiScale: row.guiScale
                paint: _paint
                overlayOpacity: _paint.groundOpacity
                blockOpacity: row.overVideo ? 0.85 : 1
                bandColor: row.overVideo ? "#0b0f15" : _paint.groundColor
            }
        }
    }
}

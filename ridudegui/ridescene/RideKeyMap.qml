import QtQuick
import "RideActions.js" as Actions

// The ride scene's shortcut keys: each key's action on the scene (from the
// actions' table), and the keys of the pause between two rides of a queue.
QtObject {
    // The scene (RideGuiMain.qml) whose actions the keys take.
    property var scene: null

    function handleBoundaryKey(event) {
        if (event.isAutoRepeat)
            return true
        switch (event.key) {
        case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space: scene.guiControl.boundaryContinueNow(); return true
        case Qt.Key_Escape: scene.guiControl.boundaryEndQueue(); return true
        case Qt.Key_S:
            if (!scene.guiControl.queueBoundaryCanSkip)
                return false
            scene.guiControl.boundarySkipNext()
            return true
        default: return false
        }
    }

    // The ride the keys act in, as the actions' table tells rides apart.
    function ride() {
        return { workout: scene.workoutPlayer !== null, touch: scene.touchPlatform,
                 queue: scene.activityMetrics !== null && scene.activityMetrics.queueActive }
    }

    function handle(event) {
        if (scene.guiControl.queueBoundaryActive && handleBoundaryKey(event)) {
            event.accepted = true
            return
        }
        // What each key does: RideActions.js, which the context menu reads too.
        const row = Actions.forKey(event.key, ride())
        if (!row) {
            // A view switch changes the scene without a resize, so the focus is taken back after any key.
            scene.refocusSoon()
            return
        }
        if (!row.idle && !(row.once && event.isAutoRepeat))
            row.run(scene, event.key)
        event.accepted = true
        scene.refocusSoon()
    }
}

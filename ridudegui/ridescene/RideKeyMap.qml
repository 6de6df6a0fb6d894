import QtQuick

// The ride scene's shortcut keys: each key's action on the scene, and the
// keys of the pause between two rides of a queue.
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

    function handle(event) {
        if (scene.guiControl.queueBoundaryActive && handleBoundaryKey(event)) {
            event.accepted = true
            return
        }
        const player = scene.workoutPlayer
        switch (event.key) {
        case Qt.Key_P: scene.toggleProfile(); break
        case Qt.Key_M: scene.toggleMap(); break
        // Every size loads a fresh set of map tiles: a held key changes it once.
        case Qt.Key_Z: if (!event.isAutoRepeat) scene.cycleMapSize(); break
        case Qt.Key_R: scene.togglePanels(); break
        case Qt.Key_V: scene.toggleView(); break
        case Qt.Key_O: scene.toggleOverlay(); break
        case Qt.Key_F: scene.guiControl.onToggleFullscreen(); break
        case Qt.Key_L: scene.toggleLapDisplay(); break
        case Qt.Key_T: if (!event.isAutoRepeat) scene.toggleQueueTotals(); break
        case Qt.Key_D: scene.toggleDebug(); break
        case Qt.Key_S: scene.takeScreenshot(); break
        case Qt.Key_Escape: scene.guiControl.onEscapePressed(); break
        case Qt.Key_Space: scene.guiControl.onSpacePressed(); break
        case Qt.Key_Period: scene.guiControl.increaseFixedPower(); break
        case Qt.Key_Comma: scene.guiControl.decreaseFixedPower(); break
        case Qt.Key_Up:
            // With a workout the arrows scale the workout; without one the host takes them.
            if (player) player.increaseFtpMultiplier(); else scene.guiControl.onKeyPressed(event.key)
            break
        case Qt.Key_Down:
            if (player) player.decreaseFtpMultiplier(); else scene.guiControl.onKeyPressed(event.key)
            break
        case Qt.Key_Tab: if (player) player.skipToNextInterval(); break
        case Qt.Key_I: if (player) player.paused = !player.paused; break
        case Qt.Key_H: scene.showHelp(); break
        case Qt.Key_Plus: case Qt.Key_Equal: case Qt.Key_Q: case Qt.Key_Minus: case Qt.Key_A:
        case Qt.Key_C: case Qt.Key_E:
            scene.guiControl.onKeyPressed(event.key); break
        default:
            // A view switch changes the scene without a resize, so the focus is taken back after any key.
            scene.refocusSoon()
            return
        }
        event.accepted = true
        scene.refocusSoon()
    }
}

import QtQuick
import velomira

RideGuiMain {
    id: scene
    width: 1280
    height: 720
    property bool helpShown: false
    property bool menuOpen: false
    property bool debugShown: false
    // Drawn once the timer has shown what the state asks (it runs on the window's frames).
    property bool shotReady: false
    Timer {
        interval: 1
        running: true
        onTriggered: {
            if (scene.helpShown)
                scene.showHelp()
            if (scene.debugShown)
                scene.toggleDebug()
            if (scene.menuOpen)
                scene.openContextMenu(scene.width / 2 - 230, 16)
            scene.shotReady = true
        }
    }
}

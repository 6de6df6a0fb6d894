import QtQuick
import QtQuick.Controls
import velomira

// Every key action of the ride scene, for a rider on mouse or touch alone.
// This Qt has no window popups, so the menu stays in the scene and scrolls
// when taller.
Menu {
    id: menu
    objectName: "rideContextMenu"

    // The scene (RideGuiMain.qml) whose actions the entries take.
    property var scene: null
    property real guiScale: 1
    readonly property bool workout: menu.scene !== null && menu.scene.workoutPlayer !== null
    readonly property bool queue: menu.scene !== null && menu.scene.activityMetrics !== null
                                 && menu.scene.activityMetrics.queueActive
    font.pixelSize: Math.max(16, menu.guiScale * 28)
    font.family: "Roboto"
    font.styleName: "Medium"
    // Above every panel of the scene, the help included.
    z: 1000
    // Whole entries only: where the list scrolls, its foot ends on an
    // entry's edge, and its standing bar tells that more follows.
    height: wholeEntriesHeight(menu.scene ? menu.scene.height * 0.9 : implicitHeight)
    function wholeEntriesHeight(limit) {
        if (implicitHeight <= limit)
            return implicitHeight
        let used = topPadding + bottomPadding
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (!entry || used + entry.height > limit)
                break
            used += entry.height
        }
        return used
    }
    onOpened: if (menu.scene.touchPlatform) menu.menuAutoHideTimer.restart()
    onClosed: {
        menu.menuAutoHideTimer.stop()
        menu.scene.refocusSoon()
    }
    // On touch screens an open menu would otherwise hide the video until tapped away.
    readonly property Timer menuAutoHideTimer: Timer {
        interval: 5000
        onTriggered: menu.close()
    }
    background: Rectangle {
        implicitWidth: 460
        radius: 14
        // Opaque: nothing of the ride behind shows through the entries.
        color: "#2B2E30"
        border.color: "#40FFFFFF"
        border.width: 1
    }
    contentItem: ListView {
        id: menuList
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: contentHeight > height
        clip: true
        currentIndex: menu.currentIndex
        // A standing bar tells that more entries lie below.
        ScrollBar.vertical: ScrollBar {
            objectName: "rideContextMenuScrollBar"
            policy: menuList.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
    }

    MenuEntry {
        text: qsTr("Take Screenshot  [S]")
        // After the menu has gone, so the grabbed frame holds none of it.
        onTriggered: Qt.callLater(menu.scene.takeScreenshot)
    }
    MenuLine {}
    MenuEntry { text: qsTr("Mark Lap  [Space]"); onTriggered: menu.scene.guiControl.onSpacePressed() }
    MenuEntry { text: qsTr("Stop Ride  [Esc]"); onTriggered: menu.scene.guiControl.onEscapePressed() }
    MenuLine {}
    MenuEntry { text: qsTr("Next View Layout  [V]"); onTriggered: menu.scene.toggleView() }
    MenuEntry { text: qsTr("Toggle Overlay  [O]"); onTriggered: menu.scene.toggleOverlay() }
    MenuEntry { text: qsTr("Toggle Map  [M]"); onTriggered: menu.scene.nextMapState() }
    MenuEntry {
        text: qsTr("Map Size: %1  [Z]").arg(menu.scene.mapSizeName(menu.scene.guiControl.mapSizeVal))
        onTriggered: menu.scene.cycleMapSize()
    }
    MenuEntry { text: qsTr("Toggle Rankings  [R]"); onTriggered: menu.scene.togglePanels() }
    MenuEntry { text: qsTr("Cycle Profile Panel  [P]"); onTriggered: menu.scene.toggleProfile() }
    MenuEntry {
        text: qsTr("Toggle Fullscreen  [F]")
        visible: !menu.scene.touchPlatform
        onTriggered: {
            menu.scene.guiControl.onToggleFullscreen()
            menu.scene.refocusSoon()
        }
    }
    MenuEntry { text: qsTr("Toggle Lap Bar  [L]"); onTriggered: menu.scene.toggleLapDisplay() }
    MenuEntry {
        text: qsTr("Toggle Queue Totals  [T]")
        visible: menu.queue
        onTriggered: menu.scene.toggleQueueTotals()
    }
    MenuEntry { text: qsTr("Show Shortcut Keys  [H]"); onTriggered: menu.scene.showHelp() }
    MenuLine {}
    MenuEntry { text: qsTr("Increase Fixed Power  [.]"); onTriggered: menu.scene.guiControl.increaseFixedPower() }
    MenuEntry { text: qsTr("Decrease Fixed Power  [,]"); onTriggered: menu.scene.guiControl.decreaseFixedPower() }
    MenuLine { visible: !menu.workout }
    MenuEntry {
        text: qsTr("Toggle ERG Mode  [E]")
        visible: !menu.workout
        onTriggered: menu.scene.guiControl.onKeyPressed(Qt.Key_E)
    }
    MenuEntry {
        text: qsTr("ERG: Increase Power  [↑]")
        visible: !menu.workout
        onTriggered: menu.scene.guiControl.onKeyPressed(Qt.Key_Up)
    }
    MenuEntry {
        text: qsTr("ERG: Decrease Power  [↓]")
        visible: !menu.workout
        onTriggered: menu.scene.guiControl.onKeyPressed(Qt.Key_Down)
    }
    MenuEntry {
        text: qsTr("Toggle Coach  [C]")
        visible: !menu.workout
        onTriggered: menu.scene.guiControl.onKeyPressed(Qt.Key_C)
    }
    MenuEntry {
        text: qsTr("Coach: Increase Power  [Q]")
        visible: !menu.workout
        onTriggered: menu.scene.guiControl.onKeyPressed(Qt.Key_Q)
    }
    MenuEntry {
        text: qsTr("Coach: Decrease Power  [A]")
        visible: !menu.workout
        onTriggered: menu.scene.guiControl.onKeyPressed(Qt.Key_A)
    }
    MenuLine { visible: menu.workout }
    MenuEntry {
        text: qsTr("Workout: Increase FTP  [↑]")
        visible: menu.workout
        onTriggered: if (menu.scene.workoutPlayer) menu.scene.workoutPlayer.increaseFtpMultiplier()
    }
    MenuEntry {
        text: qsTr("Workout: Decrease FTP  [↓]")
        visible: menu.workout
        onTriggered: if (menu.scene.workoutPlayer) menu.scene.workoutPlayer.decreaseFtpMultiplier()
    }
    MenuEntry {
        text: qsTr("Workout: Skip Interval  [Tab]")
        visible: menu.workout
        onTriggered: if (menu.scene.workoutPlayer) menu.scene.workoutPlayer.skipToNextInterval()
    }
    MenuEntry {
        text: qsTr("Workout: Pause / Resume  [I]")
        visible: menu.workout
        onTriggered: if (menu.scene.workoutPlayer) menu.scene.workoutPlayer.paused = !menu.scene.workoutPlayer.paused
    }

    // A hidden entry leaves no blank row in the list.
    component MenuEntry: DarkMenuItem { height: visible ? implicitHeight : 0 }
    component MenuLine: MenuSeparator { height: visible ? implicitHeight : 0 }
}

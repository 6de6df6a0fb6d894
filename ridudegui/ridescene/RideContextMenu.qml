import QtQuick
import QtQuick.Controls
import velomira
import "RideActions.js" as Actions

// Every key action of the ride scene, for a rider on mouse or touch alone:
// each entry is a row of the actions' table (RideActions.js) that the keys read.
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

    MenuEntry { actionId: "screenshot"; owner: menu }
    MenuLine {}
    MenuEntry { actionId: "lap"; owner: menu }
    MenuEntry { actionId: "stop"; owner: menu }
    MenuLine {}
    MenuEntry { actionId: "view"; owner: menu }
    MenuEntry { actionId: "overlay"; owner: menu }
    MenuEntry { actionId: "map"; owner: menu }
    MenuEntry {
        actionId: "mapSize"
        owner: menu
        text: Actions.menuText(actionId).arg(menu.scene.mapSizeName(menu.scene.guiControl.mapSizeVal))
    }
    MenuEntry { actionId: "panels"; owner: menu }
    MenuEntry { actionId: "profile"; owner: menu }
    MenuEntry { actionId: "fullscreen"; owner: menu }
    MenuEntry { actionId: "lapBar"; owner: menu }
    MenuEntry { actionId: "queueTotals"; owner: menu }
    MenuEntry { actionId: "help"; owner: menu }
    MenuLine {}
    MenuEntry { actionId: "fixedUp"; owner: menu }
    MenuEntry { actionId: "fixedDown"; owner: menu }
    MenuLine { visible: !menu.workout }
    MenuEntry { actionId: "erg"; owner: menu }
    MenuEntry { actionId: "ergUp"; owner: menu }
    MenuEntry { actionId: "ergDown"; owner: menu }
    MenuEntry { actionId: "coach"; owner: menu }
    MenuEntry { actionId: "coachUp"; owner: menu }
    MenuEntry { actionId: "coachDown"; owner: menu }
    MenuLine { visible: menu.workout }
    MenuEntry { actionId: "ftpUp"; owner: menu }
    MenuEntry { actionId: "ftpDown"; owner: menu }
    MenuEntry { actionId: "skipInterval"; owner: menu }
    MenuEntry { actionId: "pauseWorkout"; owner: menu }

    // The ride the entries act in, as the actions' table tells rides apart.
    readonly property var ride: ({ workout: menu.workout, queue: menu.queue,
                                   touch: menu.scene !== null && menu.scene.touchPlatform })
    // An entry of the actions' table, in the menu `owner`: it does what its
    // row does, as its key does. A hidden one leaves no blank row in the list.
    component MenuEntry: DarkMenuItem {
        required property string actionId
        required property var owner
        objectName: "rideMenu:" + actionId
        text: Actions.menuText(actionId)
        visible: Actions.menuShown(actionId, owner.ride)
        height: visible ? implicitHeight : 0
        onTriggered: Actions.runFromMenu(actionId, owner.scene)
    }
    component MenuLine: MenuSeparator { height: visible ? implicitHeight : 0 }
}

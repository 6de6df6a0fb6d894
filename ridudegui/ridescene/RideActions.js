.pragma library

// The ride scene's actions, one row each: the keys that take it, its entry in
// the context menu, its line in the key help, and what it does. The key map
// (RideKeyMap.qml), the menu (RideContextMenu.qml) and the help all read this
// table, so a key and its menu entry cannot come to do different things.
//
// A row's `run(scene, key)` acts on the scene (RideGuiMain.qml); `key` is the
// key pressed, or the row's first key from the menu. `keyWhen` and `menuWhen`
// say in which rides the key and the entry act: "always", "workout" (a
// workout player rides along), "noWorkout", "queue" (the ride is a segment of
// a queue) or "desktop" (not on a touch screen). A key whose row does not act
// in this ride is still taken, so that Tab never moves the keyboard's focus
// away from the ride. `once` rows ignore a held key's repeats. `help` is the
// key help's label and its text, the text by ride kind when it differs.

function player(scene) { return scene.workoutPlayer }
function host(scene, key) { scene.guiControl.onKeyPressed(key) }

const rows = [
    { id: "screenshot", keys: [Qt.Key_S], menu: qsTr("Take Screenshot  [S]"), help: ["S", qsTr("Take Screenshot")],
      // From the menu, once the menu has gone, so the grabbed frame holds none of it.
      menuLater: true,
      run: function(scene) { scene.takeScreenshot() } },
    { id: "lap", keys: [Qt.Key_Space], menu: qsTr("Mark Lap  [Space]"), help: ["SPACE", qsTr("Mark lap")],
      run: function(scene) { scene.guiControl.onSpacePressed() } },
    { id: "stop", keys: [Qt.Key_Escape], menu: qsTr("Stop Ride  [Esc]"),
      run: function(scene) { scene.guiControl.onEscapePressed() } },
    { id: "view", keys: [Qt.Key_V], menu: qsTr("Next View Layout  [V]"), help: ["V", qsTr("Toggle Views")],
      run: function(scene) { scene.toggleView() } },
    { id: "overlay", keys: [Qt.Key_O], menu: qsTr("Toggle Overlay  [O]"), help: ["O", qsTr("Toggle Profile as Overlay")],
      run: function(scene) { scene.toggleOverlay() } },
    { id: "map", keys: [Qt.Key_M], menu: qsTr("Toggle Map  [M]"), help: ["M", qsTr("Toggle Map display")],
      run: function(scene) { scene.nextMapState() } },
    // Every size loads a fresh set of map tiles: a held key changes it once.
    { id: "mapSize", keys: [Qt.Key_Z], once: true, menu: qsTr("Map Size: %1  [Z]"), help: ["Z", qsTr("Change Map size")],
      run: function(scene) { scene.cycleMapSize() } },
    { id: "panels", keys: [Qt.Key_R], menu: qsTr("Toggle Rankings  [R]"),
      help: ["R", { workout: qsTr("Toggle Workout cues"), noWorkout: qsTr("Toggle Ranking view") }],
      run: function(scene) { scene.togglePanels() } },
    { id: "profile", keys: [Qt.Key_P], menu: qsTr("Cycle Profile Panel  [P]"), help: ["P", qsTr("Toggle Profile views")],
      run: function(scene) { scene.toggleProfile() } },
    { id: "fullscreen", keys: [Qt.Key_F], menuWhen: "desktop", menu: qsTr("Toggle Fullscreen  [F]"),
      help: ["F", qsTr("Toggle Fullscreen")],
      run: function(scene) {
          scene.guiControl.onToggleFullscreen()
          scene.refocusSoon()
      } },
    { id: "lapBar", keys: [Qt.Key_L], menu: qsTr("Toggle Lap Bar  [L]"), help: ["L", qsTr("Toggle Lap display")],
      run: function(scene) { scene.toggleLapDisplay() } },
    { id: "queueTotals", keys: [Qt.Key_T], once: true, menuWhen: "queue", menu: qsTr("Toggle Queue Totals  [T]"),
      help: ["T", qsTr("Toggle Queue totals (ride queue)")],
      run: function(scene) { scene.toggleQueueTotals() } },
    { id: "help", keys: [Qt.Key_H], menu: qsTr("Show Shortcut Keys  [H]"), help: ["H", qsTr("Toggle Shortcut Keys")],
      run: function(scene) { scene.showHelp() } },
    { id: "fixedUp", keys: [Qt.Key_Period], menu: qsTr("Increase Fixed Power  [.]"),
      help: [". / ,", qsTr("Increase / Decrease Fixed power")],
      run: function(scene) { scene.guiControl.increaseFixedPower() } },
    { id: "fixedDown", keys: [Qt.Key_Comma], menu: qsTr("Decrease Fixed Power  [,]"),
      run: function(scene) { scene.guiControl.decreaseFixedPower() } },
    // The host maps these keys itself (ERG, coach): the menu hands it the key.
    { id: "erg", keys: [Qt.Key_E], menuWhen: "noWorkout", menu: qsTr("Toggle ERG Mode  [E]"),
      help: ["E", qsTr("Toggle ERG mode")], run: host },
    { id: "ergUp", keys: [Qt.Key_Up], keyWhen: "noWorkout", menuWhen: "noWorkout", menu: qsTr("ERG: Increase Power  [↑]"),
      help: ["UP", qsTr("Increase Target power")], run: host },
    { id: "ergDown", keys: [Qt.Key_Down], keyWhen: "noWorkout", menuWhen: "noWorkout",
      menu: qsTr("ERG: Decrease Power  [↓]"), help: ["DOWN", qsTr("Decrease Target power")], run: host },
    { id: "coach", keys: [Qt.Key_C], menuWhen: "noWorkout", menu: qsTr("Toggle Coach  [C]"),
      help: ["C", qsTr("Turn on Coach")], run: host },
    { id: "coachUp", keys: [Qt.Key_Q, Qt.Key_Plus, Qt.Key_Equal], menuWhen: "noWorkout",
      menu: qsTr("Coach: Increase Power  [Q]"), help: ["Q/=", qsTr("Increase Coach Power")], run: host },
    { id: "coachDown", keys: [Qt.Key_A, Qt.Key_Minus], menuWhen: "noWorkout", menu: qsTr("Coach: Decrease Power  [A]"),
      help: ["A/-", qsTr("Decrease Coach Power")], run: host },
    // With a workout the arrows scale the workout, and Tab and I drive it.
    { id: "ftpUp", keys: [Qt.Key_Up], keyWhen: "workout", menuWhen: "workout", menu: qsTr("Workout: Increase FTP  [↑]"),
      help: ["UP", qsTr("Increase Target power")],
      run: function(scene) { if (player(scene)) player(scene).increaseFtpMultiplier() } },
    { id: "ftpDown", keys: [Qt.Key_Down], keyWhen: "workout", menuWhen: "workout",
      menu: qsTr("Workout: Decrease FTP  [↓]"), help: ["DOWN", qsTr("Decrease Target power")],
      run: function(scene) { if (player(scene)) player(scene).decreaseFtpMultiplier() } },
    { id: "skipInterval", keys: [Qt.Key_Tab], keyWhen: "workout", menuWhen: "workout",
      menu: qsTr("Workout: Skip Interval  [Tab]"), help: ["TAB", qsTr("Skip to next interval")],
      run: function(scene) { if (player(scene)) player(scene).skipToNextInterval() } },
    { id: "pauseWorkout", keys: [Qt.Key_I], keyWhen: "workout", menuWhen: "workout",
      menu: qsTr("Workout: Pause / Resume  [I]"), help: ["I", qsTr("Pause / resume workout")],
      run: function(scene) { if (player(scene)) player(scene).paused = !player(scene).paused } },
    // The video's own figures, for whoever looks into a ride's playback.
    { id: "debug", keys: [Qt.Key_D], run: function(scene) { scene.toggleDebug() } },
]

// The key help's order, by ride kind.
const helpOrder = {
    workout: ["ftpUp", "ftpDown", "fixedUp", "pauseWorkout", "fullscreen", "view", "profile", "overlay", "panels", "map",
              "mapSize", "lap", "skipInterval", "lapBar", "screenshot", "help"],
    noWorkout: ["erg", "ergUp", "ergDown", "fixedUp", "coach", "coachUp", "coachDown", "fullscreen", "view", "profile",
                "overlay", "panels", "map", "mapSize", "lap", "lapBar", "queueTotals", "screenshot", "help"]
}

function byId(id) {
    for (let i = 0; i < rows.length; ++i)
        if (rows[i].id === id)
            return rows[i]
    return null
}

// Whether a row's `when` holds in the ride described by `ride`
// ({ workout, queue, touch }).
function holds(when, ride) {
    switch (when || "always") {
    case "workout": return !!ride.workout
    case "noWorkout": return !ride.workout
    case "queue": return !!ride.queue
    case "desktop": return !ride.touch
    default: return true
    }
}

// The row a key takes in this ride: the first whose key it is and that acts;
// else the first whose key it is (taken, doing nothing); else null.
function forKey(key, ride) {
    let idle = null
    for (let i = 0; i < rows.length; ++i) {
        if (rows[i].keys.indexOf(key) < 0)
            continue
        if (holds(rows[i].keyWhen, ride))
            return rows[i]
        if (!idle)
            idle = rows[i]
    }
    return idle ? { id: idle.id, idle: true } : null
}

function menuText(id) {
    const row = byId(id)
    return row && row.menu ? row.menu : ""
}

function menuShown(id, ride) {
    const row = byId(id)
    return row !== null && !!row.menu && holds(row.menuWhen, ride)
}

// What a menu entry does: its row's action, handed the row's first key.
function runFromMenu(id, scene) {
    const row = byId(id)
    if (row.menuLater)
        Qt.callLater(row.run, scene, row.keys[0])
    else
        row.run(scene, row.keys[0])
}

// The key help's rows in this ride: [label, text] pairs.
function helpRows(workout) {
    const kind = workout ? "workout" : "noWorkout"
    return helpOrder[kind].map(function(id) {
        const help = byId(id).help
        return [help[0], typeof help[1] === "string" ? help[1] : help[1][kind]]
    })
}

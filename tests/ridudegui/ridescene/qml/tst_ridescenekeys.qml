import QtQuick
import QtTest
import velomira
import "qrc:/qt/qml/velomira/ridudegui/RideActions.js" as Actions

// The ride scene's keys, on the scene as the host loads it: with and without
// a workout player. Without a host the scene runs on its own
// placeholder controller, whose signals are what the host would receive.
Item {
    id: top
    width: 1280
    height: 720

    readonly property Component sceneComponent: Qt.createComponent("qrc:/qt/qml/velomira/ridudegui/RideGuiMain.qml")

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // Something else in the window that can hold the focus (a dialog's field).
    TextInput {
        id: otherField
        width: 10
        height: 10
    }

    Component {
        id: modalComponent
        Window {
            modality: Qt.ApplicationModal
            width: 200
            height: 100
            visible: true
        }
    }

    // A scene that writes down what is asked of it, for the key map and the
    // menu to act on.
    Item {
        id: recorder
        width: 1280
        height: 720
        property var calls: []
        function note(what) { calls = calls.concat([what]) }
        readonly property bool touchPlatform: false
        property QtObject workoutPlayer: null
        property QtObject activityMetrics: null
        readonly property QtObject guiControl: QtObject {
            property bool queueBoundaryActive: false
            property string mapSizeVal: "small"
            function onSpacePressed() { recorder.note("onSpacePressed") }
            function onEscapePressed() { recorder.note("onEscapePressed") }
            function onToggleFullscreen() { recorder.note("onToggleFullscreen") }
            function increaseFixedPower() { recorder.note("increaseFixedPower") }
            function decreaseFixedPower() { recorder.note("decreaseFixedPower") }
            function onKeyPressed(key) { recorder.note("onKeyPressed " + key) }
        }
        function mapSizeName(id) { return "Small" }
        function refocusSoon() {}
        function takeScreenshot() { note("takeScreenshot") }
        function toggleView() { note("toggleView") }
        function toggleOverlay() { note("toggleOverlay") }
        function nextMapState() { note("nextMapState") }
        function cycleMapSize() { note("cycleMapSize") }
        function togglePanels() { note("togglePanels") }
        function toggleProfile() { note("toggleProfile") }
        function toggleLapDisplay() { note("toggleLapDisplay") }
        function toggleQueueTotals() { note("toggleQueueTotals") }
        function showHelp() { note("showHelp") }
        function toggleDebug() { note("toggleDebug") }
    }
    QtObject {
        id: recordedWorkout
        property bool paused: false
        onPausedChanged: recorder.note("paused " + paused)
        function increaseFtpMultiplier() { recorder.note("increaseFtpMultiplier") }
        function decreaseFtpMultiplier() { recorder.note("decreaseFtpMultiplier") }
        function skipToNextInterval() { recorder.note("skipToNextInterval") }
    }
    QtObject { id: queueMetrics; property bool queueActive: true }
    RideKeyMap { id: recordedKeys; scene: recorder }
    RideContextMenu { id: recordedMenu; scene: recorder }

    TestCase {
        name: "RideSceneActions"
        when: windowShown

        function entry(id) {
            for (let i = 0; i < recordedMenu.count; ++i)
                if (recordedMenu.itemAt(i).objectName === "rideMenu:" + id)
                    return recordedMenu.itemAt(i)
            return null
        }

        // Every entry of the menu does what its key does ("Toggle Map  [M]"
        // as M), in a ride with and without a workout, and on a queue.
        function test_eachEntryDoesWhatItsKeyDoes_data() {
            const rides = [
                { name: "plain ride", workout: false, queue: false },
                { name: "workout on a queue", workout: true, queue: true },
            ]
            const data = []
            for (const ride of rides)
                for (const row of Actions.rows)
                    if (row.menu)
                        data.push({ tag: ride.name + ": " + row.id, id: row.id, key: row.keys[0],
                                    workout: ride.workout, queue: ride.queue })
            return data
        }
        function test_eachEntryDoesWhatItsKeyDoes(data) {
            recorder.workoutPlayer = data.workout ? recordedWorkout : null
            recorder.activityMetrics = data.queue ? queueMetrics : null
            const item = entry(data.id)
            verify(item, "no menu entry for " + data.id)
            recordedMenu.open()
            tryVerify(() => recordedMenu.opened)
            const offered = data.id === "queueTotals" ? data.queue
                          : ["erg", "ergUp", "ergDown", "coach", "coachUp", "coachDown"].indexOf(data.id) >= 0
                            ? !data.workout
                          : ["ftpUp", "ftpDown", "skipInterval", "pauseWorkout"].indexOf(data.id) >= 0 ? data.workout
                          : true
            compare(item.visible, offered)
            if (!offered) {
                recordedMenu.close()
                return
            }

            // Both start from the same state (a toggle writes down where it went).
            recordedWorkout.paused = false
            recorder.calls = []
            const event = { key: data.key, isAutoRepeat: false, accepted: false }
            recordedKeys.handle(event)
            verify(event.accepted)
            const byKey = recorder.calls
            verify(byKey.length > 0, "the key does nothing")

            recordedWorkout.paused = false
            recorder.calls = []
            item.triggered()
            tryVerify(() => recorder.calls.length > 0, 1000, "the entry does nothing")
            compare(recorder.calls, byKey)
            recordedMenu.close()
            tryVerify(() => !recordedMenu.visible)
        }

        // The help lists the keys the table gives, with the table's words.
        function test_helpNamesTheTablesKeys_data() {
            return [ { tag: "plain ride", workout: false }, { tag: "workout", workout: true } ]
        }
        function test_helpNamesTheTablesKeys(data) {
            const rows = Actions.helpRows(data.workout)
            verify(rows.length > 10)
            const map = rows.find(r => r[0] === "M")
            compare(map[1], "Toggle Map display")
            compare(rows.find(r => r[0] === "R")[1], data.workout ? "Toggle Workout cues" : "Toggle Ranking view")
        }
    }

    TestCase {
        name: "RideSceneKeys"
        when: windowShown

        property var scene: null

        function makeScene(withWorkout) {
            scene = top.sceneComponent.createObject(top, {
                rideGuiControl: null, rideWrapper: null, activityMetrics: null, competitors: null,
                workoutPlayer: withWorkout ? testWorkoutPlayer : null, videoBridge: null
            })
            verify(scene)
            scene.width = top.width
            scene.height = top.height
            scene.forceActiveFocus()
            verify(scene.activeFocus)
            return scene
        }
        function spy(target, signalName) {
            const s = createTemporaryObject(spyComponent, top, { target: target, signalName: signalName })
            verify(s.valid)
            return s
        }

        function init() {
            testWorkoutPlayer.paused = false
            testWorkoutPlayer.ftpMultiplier = 1.0
        }
        function cleanup() {
            if (scene)
                scene.destroy()
            scene = null
            testSettings.setRidePlacement(false, true, false)
            testWorkoutPlayer.paused = false
            testWorkoutPlayer.ftpMultiplier = 1.0
        }

        // Each key with what it must do; `host` is the controller signal the
        // host must receive (or not, when `hostCount` is 0).
        function test_key_data() {
            return [
                { tag: "L shows lap figures", key: Qt.Key_L, workout: false, lap: true,
                  message: "Showing lap figures" },
                // A workout ride starts on the lap figures.
                { tag: "L with a workout shows ride figures", key: Qt.Key_L, workout: true, lap: false,
                  message: "Showing ride figures" },
                { tag: "period raises the fixed power", key: Qt.Key_Period, workout: false,
                  host: "increaseFixedPowerRequested", hostCount: 1 },
                { tag: "period with a workout too", key: Qt.Key_Period, workout: true,
                  host: "increaseFixedPowerRequested", hostCount: 1 },
                { tag: "comma lowers the fixed power", key: Qt.Key_Comma, workout: false,
                  host: "decreaseFixedPowerRequested", hostCount: 1 },
                { tag: "Up without a workout goes to the host", key: Qt.Key_Up, workout: false,
                  host: "keyPressed", hostCount: 1, ftp: 1.0 },
                { tag: "Down without a workout goes to the host", key: Qt.Key_Down, workout: false,
                  host: "keyPressed", hostCount: 1, ftp: 1.0 },
                { tag: "Up with a workout raises the FTP multiplier", key: Qt.Key_Up, workout: true,
                  host: "keyPressed", hostCount: 0, ftp: 1.02 },
                { tag: "Down with a workout lowers the FTP multiplier", key: Qt.Key_Down, workout: true,
                  host: "keyPressed", hostCount: 0, ftp: 0.98 },
                { tag: "Tab with a workout skips the interval", key: Qt.Key_Tab, workout: true, interval: 1 },
                { tag: "Tab without a workout does nothing", key: Qt.Key_Tab, workout: false,
                  host: "keyPressed", hostCount: 0, interval: 0 },
                { tag: "I with a workout pauses it", key: Qt.Key_I, workout: true, paused: true,
                  host: "keyPressed", hostCount: 0 },
                { tag: "I without a workout does nothing", key: Qt.Key_I, workout: false, paused: false,
                  host: "keyPressed", hostCount: 0 },
                { tag: "Z cycles the map size", key: Qt.Key_Z, workout: false, mapSize: true },
                { tag: "Z with a workout too", key: Qt.Key_Z, workout: true, mapSize: true },
                { tag: "E still goes to the host", key: Qt.Key_E, workout: false,
                  host: "keyPressed", hostCount: 1 },
            ]
        }
        function test_key(data) {
            const s = makeScene(data.workout)
            const control = s.guiControl
            const bar = findChild(s, "rideDialBar")
            verify(bar)
            const lapBefore = bar.showLap
            const mapBefore = control.mapSizeVal
            const intervalBefore = testWorkoutPlayer.currentIntervalNr
            const hostSpy = data.host ? spy(control, data.host) : null

            keyClick(data.key)

            if (data.lap !== undefined) {
                compare(lapBefore, !data.lap)
                compare(bar.showLap, data.lap)
            }
            if (data.message !== undefined)
                compare(control.topMessageText, data.message)
            if (hostSpy)
                compare(hostSpy.count, data.hostCount)
            if (data.ftp !== undefined)
                fuzzyCompare(testWorkoutPlayer.ftpMultiplier, data.ftp, 1e-9)
            if (data.interval !== undefined)
                compare(testWorkoutPlayer.currentIntervalNr, intervalBefore + data.interval)
            if (data.paused !== undefined)
                compare(testWorkoutPlayer.paused, data.paused)
            if (data.mapSize) {
                verify(control.mapSizeVal !== mapBefore)
                compare(control.topMessageText, "Map size: " + s.mapSizeName(control.mapSizeVal))
            }
        }

        // V, O and H in each placement of the controls: the next view, the
        // dock flag, the video's height and the help.
        function test_placementKeys_data() {
            const rows = []
            const placements = [
                { name: "below", below: true, horizontal: true },
                { name: "over, horizontal", below: false, horizontal: true },
                { name: "over, vertical", below: false, horizontal: false },
            ]
            for (const p of placements) {
                const docked = p.below
                const row = function(tag, view, key, next, dockedAfter) {
                    rows.push({ tag: p.name + ": " + tag, below: p.below, horizontal: p.horizontal, view: view,
                                key: key, next: next, docked: dockedAfter })
                }
                row("V from all", "all", Qt.Key_V, p.horizontal ? "allProfileOnTop" : "profileAndVideo", docked)
                row("V from profile on top", "allProfileOnTop", Qt.Key_V, "profileAndVideo", docked)
                row("V from only video", "onlyVideo", Qt.Key_V, "all", docked)
                // A vertical bar is never docked: O does nothing with it.
                row("O in all", "all", Qt.Key_O, "all", p.horizontal ? !docked : docked)
                row("O in dials and video", "dialsAndVideo", Qt.Key_O, "dialsAndVideo", p.horizontal ? !docked : docked)
                row("O in only video", "onlyVideo", Qt.Key_O, "onlyVideo", docked)
                row("H", "all", Qt.Key_H, "all", docked)
            }
            return rows
        }
        function test_placementKeys(data) {
            testSettings.setRidePlacement(data.below, data.horizontal, true)
            const s = makeScene(false)
            const control = s.guiControl
            compare(control.metricsHorizontally, data.horizontal)
            control.setMainViewModeAsString(data.view)
            const dockSpy = spy(control, "showTransparentProfileChanged")

            keyClick(data.key)

            compare(control.mainViewModeVal, data.next)
            compare(control.showTransparentProfile, !data.docked)
            compare(dockSpy.count, data.docked === data.below ? 0 : 1)
            const video = findChild(s, "videoRect")
            const bar = findChild(s, "rideDialBar")
            const barPlace = findChild(s, "metricsBarPlace")
            const profile = findChild(s, "profileRowPlace")
            const barShown = data.next === "all" || data.next === "allProfileOnTop" || data.next === "dialsAndVideo"
            const profileShown = data.next === "all" || data.next === "allProfileOnTop"
                                 || data.next === "profileAndVideo"
            compare(barPlace.visible, barShown)
            compare(profile.visible, profileShown)
            // Docked, the picture gives up what the shown rows take below it.
            const below = (barShown ? barPlace.height : 0) + (profileShown ? profile.height : 0)
            compare(video.height, data.docked ? top.height - below : top.height)
            if (data.docked && below > 0) {
                verify(video.height < top.height)
                compare(Math.min(barShown ? barPlace.y : top.height, profileShown ? profile.y : top.height),
                        video.height)
            }
            // A vertical bar hangs from the top of the picture, in every view.
            if (!data.horizontal && barShown) {
                verify(video.letterboxMargin > 0)
                fuzzyCompare(bar.y, video.letterboxMargin, 0.5)
            }
            const help = findChild(s, "helpMessage")
            compare(help.visible, data.key === Qt.Key_H)
            if (data.key === Qt.Key_H) {
                compare(help.opacity, 1)
                fuzzyCompare(help.y, video.letterboxMargin + 15, 0.5)
                // Pressed again while shown, it stays at full strength and its
                // hiding starts over from the five seconds' wait.
                const hiding = findChild(help, "helpHideSequence")
                verify(hiding.running)
                const restarts = spy(hiding, "runningChanged")
                keyClick(Qt.Key_H)
                verify(help.visible)
                compare(help.opacity, 1)
                compare(restarts.count, 2)
                verify(hiding.running)
            }
        }

        // H during the fade brings the help back at full strength for another five seconds.
        function test_helpComesBackDuringItsFade() {
            const s = makeScene(false)
            const help = findChild(s, "helpMessage")
            keyClick(Qt.Key_H)
            tryVerify(function() { return help.opacity < 1 }, 7000)
            verify(help.visible)
            keyClick(Qt.Key_H)
            compare(help.opacity, 1)
            verify(help.visible)
            tryVerify(function() { return !help.visible }, 7000)
        }

        // The key help names every key the scene acts on in the ride at hand.
        function test_helpListsTheKeys_data() {
            return [
                { tag: "without a workout", workout: false,
                  listed: ["E", "UP", "DOWN", ". / ,", "C", "Q/=", "A/-", "F", "V", "P", "O", "R", "M", "Z", "SPACE",
                           "L", "T", "S", "H"],
                  unlisted: ["TAB", "I"] },
                { tag: "with a workout", workout: true,
                  listed: ["UP", "DOWN", ". / ,", "I", "TAB", "F", "V", "P", "O", "R", "M", "Z", "SPACE", "L", "S",
                           "H"],
                  unlisted: ["E", "C", "T"] },
            ]
        }
        function test_helpListsTheKeys(data) {
            const s = makeScene(data.workout)
            const text = findChild(s, "helpMessage").children[0].text
            for (const key of data.listed)
                verify(text.indexOf("<b>" + key + "</b>") >= 0, key)
            for (const key of data.unlisted)
                verify(text.indexOf("<b>" + key + "</b>") < 0, key)
        }

        // While the video buffers, the centre message carries its percentage.
        function test_bufferingShowsItsPercentage() {
            const s = makeScene(false)
            const percentage = findChild(s, "bufferPercentage")
            verify(!percentage.visible)
            s.guiControl.displayBufferingMessage("Loading video")
            s.guiControl.setInitialBufferingPercentage(40)
            verify(percentage.visible)
            compare(percentage.text, "40%")
            compare(findChild(s, "centrePanel").text, "Loading video")
            // A plain message has neither bar nor percentage.
            s.guiControl.displayMessage("Warming up")
            verify(!percentage.visible)
        }

        function test_upWithoutWorkoutCarriesTheKey() {
            const s = makeScene(false)
            const hostSpy = spy(s.guiControl, "keyPressed")
            keyClick(Qt.Key_Up)
            compare(hostSpy.count, 1)
            compare(hostSpy.signalArguments[0][0], Qt.Key_Up)
        }

        function test_lapBarAndQueueTotalsAreOneOrTheOther() {
            const s = makeScene(false)
            s.guiControl.queueTotalsShown = true
            keyClick(Qt.Key_L)
            compare(findChild(s, "rideDialBar").showLap, true)
            compare(s.guiControl.queueTotalsShown, false)
        }

        // M on a ride without a map does nothing to the ride and says why.
        function test_mapKeyWithoutAMapTellsWhy() {
            const s = makeScene(false)
            const modes = spy(s.guiControl, "mapModeAsStringChanged")
            keyClick(Qt.Key_M)
            compare(s.guiControl.topMessageText, "This ride has no map: it has no GPS track")
            compare(modes.count, 0)
        }

        function test_queueTotalsOutsideAQueueOnlyTellWhy() {
            const s = makeScene(false)
            keyClick(Qt.Key_T)
            compare(s.guiControl.queueTotalsShown, false)
            compare(s.guiControl.topMessageText, "Queue totals are shown when you ride a queue")
        }

        // After a key the scene takes the focus back, unless a modal dialog is open.
        function test_refocus_data() {
            return [
                { tag: "no dialog: the scene takes the focus back", modal: false, sceneFocus: true },
                { tag: "a modal dialog keeps its focus", modal: true, sceneFocus: false },
            ]
        }
        function test_refocus(data) {
            const s = makeScene(false)
            const timer = findChild(s, "refocusTimer")
            verify(timer)
            tryVerify(function() { return !timer.running })
            keyClick(Qt.Key_V)
            verify(timer.running)
            // The dialog opens while the timer runs (a modal window takes the keys itself).
            const dialog = data.modal ? createTemporaryObject(modalComponent, top) : null
            if (dialog)
                verify(s.guiControl.isModalDialogOpen())
            otherField.forceActiveFocus()
            tryVerify(function() { return !timer.running })
            compare(s.activeFocus, data.sceneFocus)
            // Behind a modal window nothing has the active focus: what counts is
            // that the field keeps the focus the scene would have taken.
            compare(otherField.focus, !data.sceneFocus)
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import velomira
import velomira.testing
import "../../FocusStops.js" as FocusStops
import "../../catalog/qml"

// The keyboard through a ride's way from the list to the saved ride: the
// details pane up to Select ride, the ride start's Start Ride, and the
// end-of-ride window's footer. Every stop shows the module's focus ring, in
// reading order; the end's stars and favourite are the mouse's alone.
Item {
    id: top
    width: 1280
    height: 860

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    Rectangle { anchors.fill: parent; color: pal.window }

    TextInput { id: before; width: 20; height: 10; activeFocusOnTab: true }
    Item {
        id: slot
        x: 20
        y: 20
        width: 1240
        height: 820
    }
    TextInput { id: after; y: 850; width: 20; height: 10; activeFocusOnTab: true }

    ListModel {
        id: courses
        ListElement { name: "Full ride"; isResumable: false }
        ListElement { name: "First climb"; isResumable: false }
    }

    // The details pane's back-end for a web ride that can be downloaded.
    DetailsStub { id: detailsStub; coursesModel: courses }

    Component { id: detailsPane; VideoDetails { b: detailsStub; anchors.fill: parent } }

    // The ride start's back-end for a ride that can start, without a workout.
    QtObject {
        id: startStub
        property string rideName: "Col du Test"
        property string courseName: "Full ride"
        property string startButtonText: "\u25B6  Start Ride"
        property bool startButtonEnabled: true
        property string startButtonTooltip: ""
        property string courseDistanceText: "24.30 km"
        property string courseElevationText: "1120 m"
        property string estimatedRideTimeText: "1 h 12 min"
        property string heroImageSource: ""
        property int ftp: 250
        property bool coachEnabled: true
        property bool usePacer: false
        property int pacerPower: 200
        property real pacerUserWeightKg: 75
        property string pacerEstimatedRideTimeText: "1 h 10 min"
        property bool multipleLapsVisible: false
        property bool multipleLapsEnabled: false
        property bool multipleLapsChecked: false
        property string multipleLapsTooltip: ""
        property string chooseWorkoutTooltip: ""
        property string workoutName: ""
        property string workoutInfo: ""
        property int workoutDurationSeconds: 0
        property int workoutMaxPowerWatts: 1
        property var workoutPowerSamples: []
        property bool hasLiveCompetitors: false
        property var liveCompetitorsModel: null
        property var recordedCompetitorsModel: null
        property bool recordedCompetitorsLoading: false
        property bool recordedCompetitorsFailed: false
        property bool showOnlyMyActivities: false
        property bool showOnlyMyActivitiesEnabled: false
        property bool tcxButtonVisible: false
        function chooseWorkout() {}
        function clearWorkout() {}
        function reloadRecordedCompetitors() {}
        function requestLoadCompetitorFromTcx() {}
        signal startRequested()
        signal backRequested()
        function requestStart() { startRequested() }
        function requestBack() { backRequested() }
    }
    Component { id: rideStartPage; RideDetails { m: startStub; anchors.fill: parent } }

    Component {
        id: endRun
        EndRunDialog {
            anchors.fill: parent
            ert: TestEndRun {}
        }
    }

    TestCase {
        name: "ActionFocus"
        when: windowShown

        function inside(item, scene) {
            for (let p = item; p; p = p.parent)
                if (p === scene)
                    return true
            return false
        }
        // A stop by its name, its words or what it says to a screen reader;
        // a list's row by its list.
        function nameOf(item) {
            if (item.ListView.view)
                return item.ListView.view.objectName
            return item.objectName || item.text || item.Accessible.name || String(item)
        }
        // Checks the stop that holds the focus as a rider sees it.
        function checkStop(scene, label) {
            const item = top.Window.window.activeFocusItem
            verify(inside(item, scene), label + ": the focus left the screen for " + item)
            waitForRendering(top)
            compare(FocusStops.ringFault(item, pal.window, grabImage(top), top), "", label + " (" + nameOf(item) + ")")
            return item
        }

        // The pane's stops, in reading order down to its one accent button.
        function test_detailsPaneStops() {
            const pane = createTemporaryObject(detailsPane, slot)
            waitForRendering(pane)
            before.forceActiveFocus(Qt.TabFocusReason)
            const names = []
            for (let i = 0; i < 8; ++i) {
                keyClick(Qt.Key_Tab)
                names.push(nameOf(checkStop(pane, "stop " + (i + 1))))
            }
            compare(names, ["Add to favorites", "Add to scheduled rides", "On the website", "coursesList",
                            "createCourseButton", "Remove course", "↓  Download", "selectRide"])
            keyClick(Qt.Key_Tab)
            compare(top.Window.window.activeFocusItem, after)
        }

        // A click on a course gives the list the focus for its arrows, without the ring.
        function test_courseClickShowsNoRing() {
            const pane = createTemporaryObject(detailsPane, slot)
            waitForRendering(pane)
            const list = findChild(pane, "coursesList")
            // In sight first: the pane is taller than the window.
            findChild(pane, "detailFlick").contentY = list.mapToItem(findChild(pane, "detailFlick").contentItem, 0, 0).y - 10
            waitForRendering(pane)
            mouseClick(list, 40, 12)
            verify(list.activeFocus)
            compare(FocusStops.ringOf(list), null)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Backtab)
            verify(list.activeFocus)
            verify(FocusStops.ringOf(list) !== null, "Tab's way back to the list shows its ring")
        }

        // The big buttons at the foot of both pages, reached from the end of the page.
        function test_pageActionsShowTheRing_data() {
            return [
                { tag: "details pane", page: detailsPane, names: ["selectRide"] },
                { tag: "ride start", page: rideStartPage, names: ["startRideButton", "rideStartBack"] },
            ]
        }
        function test_pageActionsShowTheRing(data) {
            const page = createTemporaryObject(data.page, slot)
            waitForRendering(page)
            after.forceActiveFocus(Qt.TabFocusReason)
            for (const name of data.names) {
                keyClick(Qt.Key_Backtab)
                compare(nameOf(checkStop(page, name)), name)
            }
        }

        // From Save, Tab comes round the footer's buttons, each with the
        // module's ring: the stars and the favourite are worked by the mouse
        // and passed over.
        function test_endOfRideStops() {
            const sheet = createTemporaryObject(endRun, slot)
            verify(sheet.m.showFeedback)
            const window = top.Window.window
            tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "saveRide")
            const names = []
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                if (!inside(window.activeFocusItem, sheet)) {
                    --i
                    continue
                }
                names.push(nameOf(checkStop(sheet, "stop " + (i + 1))))
            }
            compare(names, ["continueRide", "discardRide", "skipToCoolDown", "saveRide"])
        }

        // A click on a star or on the favourite gives the rating or flips it,
        // and the keyboard stays on Save ride, so Return still saves.
        function test_starsAndFavouriteLeaveTheFocus_data() {
            return [
                { tag: "third star", item: "star3", rating: 3, favourite: false },
                { tag: "fifth star", item: "star5", rating: 5, favourite: false },
                { tag: "favourite", item: "favoriteToggle", rating: 0, favourite: true },
            ]
        }
        function test_starsAndFavouriteLeaveTheFocus(data) {
            const sheet = createTemporaryObject(endRun, slot)
            const window = top.Window.window
            tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "saveRide")
            waitForRendering(sheet)
            mouseClick(findChild(sheet, data.item))
            compare(sheet.m.rating, data.rating)
            compare(sheet.m.favorite, data.favourite)
            compare(window.activeFocusItem.objectName, "saveRide")
        }
    }
}

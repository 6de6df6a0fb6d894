import QtQuick
import QtTest
import velomira

// The catalogue page's routing: only the active tab's selection reaches the
// details, a tap in build-queue mode adds the ride last selected, and the
// List | Map choice picks what each tab shows.
Item {
    id: top
    width: 1200
    height: 800

    component FakeTab: QtObject {
        property int currentRow: -1
        property int ridesFound: 3
        property int sourceCount: 3
        property bool webRides: true
        property int rowsRevision: 0
        property int modelRevision: 0
        property string mapCacheDirectory: ""
        property bool importTimedOut: false
        property bool loading: false
        property bool failed: false
        property bool signInNeeded: false
        property int retries: 0
        property int signIns: 0
        property var countries: []
        property var completedOptions: []
        property var sortOptions: []
        property bool syncStatusVisible: false
        property string syncStatusText: ""
        property int elevationGainMin: 0
        property int elevationGainMax: 1000
        property int difficultyMin: 0
        property int difficultyMax: 1500
        property int rideTimeMin: 0
        property int rideTimeMax: 7200
        property int resets: 0
        property string tag
        signal rowSelected(var rlv, int courseNr)
        function resetFilters() { ++resets }
        function retry() { ++retries }
        function requestSignIn() { ++signIns }
        function elevationValueLabel(gain) { return gain + " m" }
        function rideTimeValueLabel(seconds) { return seconds + " s" }
        function difficultyColorForScore(score) { return "#2fb344" }
        function selectRow(row) {
            if (row < 0 || row >= ridesFound)
                return
            currentRow = row
            rowSelected(tag + row, 0)
        }
        function mapPins() { return [] }
        function routeAt(row) { return [] }
        function rlvAt(row) { return null }
    }
    component FakeDetails: QtObject {
        property var shown: null
        property bool selectRideEnabled: shown !== null
        function setRlv(rlv) { shown = rlv }
    }
    component FakeQueue: QtObject {
        property var added: []
        property int count: added.length
        function addRide(rlv, courseNr) { added = added.concat([rlv + "@" + courseNr]) }
    }

    Component { id: tabComponent; FakeTab {} }
    Component { id: detailsComponent; FakeDetails {} }
    Component { id: queueComponent; FakeQueue {} }
    Component { id: pageComponent; CatalogPage { anchors.fill: parent } }

    TestCase {
        name: "CatalogPage"
        when: windowShown

        function makePage() {
            const web = createTemporaryObject(tabComponent, top, { tag: "web" })
            const local = createTemporaryObject(tabComponent, top, { tag: "local", webRides: false })
            const details = createTemporaryObject(detailsComponent, top)
            const queue = createTemporaryObject(queueComponent, top)
            const page = createTemporaryObject(pageComponent, top, { webModel: web, localModel: local,
                                                                     details: details, queue: queue })
            return { page: page, web: web, local: local, details: details, queue: queue }
        }

        function test_onlyTheActiveTabReachesTheDetails() {
            const p = makePage()
            p.page.reselectActive()
            compare(p.details.shown, "web0")
            p.local.selectRow(2)
            compare(p.details.shown, "web0")
            compare(p.page.pendingRlv, "web0")
            findChild(p.page, "catalogTabs").currentIndex = 1
            compare(p.details.shown, "local2")
            findChild(p.page, "catalogTabs").currentIndex = 0
            compare(p.details.shown, "web0")
        }

        function test_buildQueueTapsAddTheSelectedRide() {
            const p = makePage()
            p.page.buildQueueMode = true
            p.web.selectRow(1)
            p.page.handleRideTapped()
            compare(p.queue.added, ["web1@0"])
            compare(p.details.shown, "web0")
            p.page.handleRideActivated()
            compare(p.queue.count, 2)
            p.page.buildQueueMode = false
            p.web.selectRow(2)
            p.page.handleRideTapped()
            compare(p.queue.count, 2)
            compare(p.details.shown, "web2")
        }

        function test_listOrMapPerTab() {
            const p = makePage()
            const webMap = findChild(p.page, "webMap")
            verify(!webMap.visible)
            mouseClick(findChild(p.page, "mapChoice"))
            verify(p.page.mapMode)
            verify(webMap.visible)
            verify(webMap.active)
            verify(!findChild(p.page, "localMap").active)
            p.web.ridesFound = 0
            verify(!webMap.visible)
            mouseClick(findChild(p.page, "listChoice"))
            verify(!p.page.mapMode)
        }

        function test_emptyStateSaysWhyAndOffersTheWayOut_data() {
            return [
                { tag: "web loading", tab: 0, total: 0, timedOut: false, loading: true, title: "Loading rides…", button: "" },
                { tag: "web timed out", tab: 0, total: 0, timedOut: true, title: "Couldn't load rides", button: "",
                  body: "Some ride data couldn't be downloaded." },
                { tag: "web timed out, offline", tab: 0, total: 0, timedOut: true, failed: true, offline: true,
                  title: "Couldn't load rides", button: "" },
                { tag: "web list failed", tab: 0, total: 0, failed: true, title: "Couldn't load rides", button: "Try again",
                  body: "Try again in a moment" },
                { tag: "web offline, loading", tab: 0, total: 0, loading: true, offline: true, title: "You're offline",
                  button: "Try again", body: "No web rides are kept on this computer yet" },
                { tag: "web offline, failed", tab: 0, total: 0, failed: true, offline: true, title: "You're offline",
                  button: "Try again" },
                { tag: "web signed out", tab: 0, total: 0, signIn: true, offline: true,
                  title: "Sign in to see the web rides", button: "Sign in", body: "Locally installed rides" },
                { tag: "web filtered offline", tab: 0, total: 12, failed: true, offline: true,
                  title: "No rides match your filters", button: "Reset filters" },
                { tag: "web filtered", tab: 0, total: 12, timedOut: true, title: "No rides match your filters",
                  button: "Reset filters", body: "see all 12\u00a0available rides" },
                { tag: "web filtered, one ride", tab: 0, total: 1, timedOut: true, title: "No rides match your filters",
                  button: "Reset filters", body: "see the 1\u00a0available ride." },
                { tag: "web filtered, two rides", tab: 0, total: 2, timedOut: true, title: "No rides match your filters",
                  button: "Reset filters", body: "see all 2\u00a0available rides." },
                { tag: "web filtered, five rides", tab: 0, total: 5, timedOut: true, title: "No rides match your filters",
                  button: "Reset filters", body: "see all 5\u00a0available rides." },
                { tag: "local none", tab: 1, total: 0, timedOut: false, title: "No local video files yet",
                  button: "Browse Web Rides", body: "turn on \"Downloaded only\"" },
                { tag: "local filtered", tab: 1, total: 3, timedOut: false, title: "No rides match your filters",
                  button: "Reset filters", body: "You have 3\u00a0local videos" },
                { tag: "two local videos filtered out", tab: 1, total: 2, timedOut: false, title: "No rides match your filters",
                  button: "Reset filters", body: "You have 2\u00a0local videos, but none match" },
                { tag: "five local videos filtered out", tab: 1, total: 5, timedOut: false, title: "No rides match your filters",
                  button: "Reset filters", body: "You have 5\u00a0local videos, but none match" },
                { tag: "one local video filtered out", tab: 1, total: 1, timedOut: false,
                  title: "No rides match your filters", button: "Reset filters",
                  body: "You have 1\u00a0local video, but it does not match" },
            ]
        }
        function test_emptyStateSaysWhyAndOffersTheWayOut(data) {
            const p = makePage()
            const m = data.tab === 0 ? p.web : p.local
            findChild(p.page, "catalogTabs").currentIndex = data.tab
            m.sourceCount = data.total
            m.importTimedOut = !!data.timedOut
            m.failed = !!data.failed
            m.signInNeeded = !!data.signIn
            p.page.offline = !!data.offline
            m.loading = !!data.loading
            m.ridesFound = 0
            const tab = findChild(p.page, data.tab === 0 ? "webCatalogTab" : "localCatalogTab")
            const empty = findChild(tab, "emptyState")
            verify(empty.visible)
            compare(findChild(empty, "emptyTitle").text, data.title)
            compare(findChild(empty, "loadingSpinner").visible, !!data.loading && !data.offline,
                    "a spinner only while loading")
            // The texts just changed: the button is clicked where the laid-out state shows it.
            waitForItemPolished(empty)
            const button = findChild(empty, "emptyAction")
            compare(button.visible, data.button !== "")
            compare(button.text, data.button)
            if (data.body)
                verify(findChild(empty, "emptyBody").text.indexOf(data.body) >= 0, findChild(empty, "emptyBody").text)
            if (data.button === "Reset filters") {
                mouseClick(button)
                compare(m.resets, 1)
            } else if (data.button === "Try again") {
                mouseClick(button)
                compare(m.retries, 1)
                compare(m.resets, 0)
            } else if (data.button === "Sign in") {
                mouseClick(button)
                compare(m.signIns, 1)
                compare(m.retries, 0)
            } else if (data.button === "Browse Web Rides") {
                mouseClick(button)
                compare(findChild(p.page, "catalogTabs").currentIndex, 0)
                compare(m.resets, 0)
            }
        }

        function test_emptyStateHiddenWhileThereAreRides() {
            const p = makePage()
            verify(!findChild(findChild(p.page, "webCatalogTab"), "emptyState").visible)
        }

        function test_noRideBesideAnEmptyList() {
            const p = makePage()
            p.page.reselectActive()
            compare(p.details.shown, "web0")
            const details = findChild(p.page, "catalogDetails")
            const placeholder = findChild(details, "noRideSelected")
            verify(!placeholder.visible)
            p.web.ridesFound = 0
            verify(placeholder.visible)
            let detailsShown = false
            for (let i = 0; i < details.children.length; ++i)
                if (details.children[i].hasOwnProperty("b") && details.children[i].visible)
                    detailsShown = true
            verify(!detailsShown, "the ride's details stay beside an empty list")
            p.web.ridesFound = 2
            verify(!placeholder.visible)
        }
    }
}

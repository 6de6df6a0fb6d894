import QtQuick
import QtTest
import velomira

// The filter bar: typing and dragging apply once, 250 ms after the last
// change; pickers and chips apply at once; a reset clears what is pending.
Item {
    id: top
    width: 900
    height: 600

    component FakeBackend: QtObject {
        property bool webRides: true
        property int ridesFound: 1
        property int sourceCount: 1
        property var countries: ["All countries", "Austria", "Italy"]
        property var completedOptions: [{ text: "All rides", value: 0 }, { text: "Rides I have not completed", value: 1 },
                                        { text: "My scheduled rides", value: 4 }]
        property var sortOptions: [{ text: "Name", value: 0 }, { text: "Rating", value: 7 }]
        property bool syncStatusVisible: false
        property string syncStatusText: ""
        property bool loading: false
        property string nameFilter: ""
        property int elevationGainMin: 0
        property int elevationGainMax: 1000
        property int difficultyMin: 0
        property int difficultyMax: 1500
        property int rideTimeMin: 0
        property int rideTimeMax: 7200
        property var calls: []
        signal filtersReset()
        signal presetApplied(int completedOption, int sortField)
        signal elevationGainBoundsChanged()

        function record(call) { calls = calls.concat([call]) }
        function applyNameFilter(text) { record({ name: "name", text: text, at: Date.now() }) }
        function applyCountryFilter(country) { record({ name: "country", text: country }) }
        function applyCompletedOption(value) { record({ name: "completed", value: value }) }
        function applySortField(value) { record({ name: "sort", value: value }) }
        function applyOnlyPreDownloaded(on) { record({ name: "downloaded", on: on }) }
        function applyOnlyWithOtherRiders(on) { record({ name: "riders", on: on }) }
        function applyElevationGainRange(lo, hi) { record({ name: "elevation", lo: lo, hi: hi, at: Date.now() }) }
        function applyDifficultyRange(lo, hi) { record({ name: "difficulty", lo: lo, hi: hi }) }
        function applyRideTimeRange(lo, hi) { record({ name: "rideTime", lo: lo, hi: hi }) }
        function resetFilters() { record({ name: "reset" }); filtersReset() }
        function elevationValueLabel(gain) { return gain + " m" }
        function rideTimeValueLabel(seconds) { return Math.floor(seconds / 3600) + ":" + String(Math.floor(seconds / 60) % 60).padStart(2, "0") }
        function difficultyColorForScore(score) { return "#2fb344" }
        function callsNamed(name) { return calls.filter(c => c.name === name) }
    }

    Component { id: backendComponent; FakeBackend {} }
    Component { id: barComponent; CatalogFilterBar { width: 900 } }

    TestCase {
        name: "CatalogFilterBar"
        when: windowShown

        function makeBar() {
            const m = createTemporaryObject(backendComponent, top)
            const bar = createTemporaryObject(barComponent, top, { m: m })
            return { m: m, bar: bar }
        }

        function test_searchFieldsShowTheAppliedNameFilter() {
            const f = makeBar()
            f.m.nameFilter = "zzz"
            compare(findChild(f.bar, "catalogSearch").text, "zzz")
            compare(findChild(f.bar, "compactSearch").text, "zzz")
            f.m.nameFilter = ""
            compare(findChild(f.bar, "catalogSearch").text, "")
            compare(f.m.callsNamed("name").length, 0, "showing the filter applied it again")
        }

        function test_aFilterAppliedBeforeTheBarShowsInIt() {
            const m = createTemporaryObject(backendComponent, top, { nameFilter: "stelvio" })
            const bar = createTemporaryObject(barComponent, top, { m: m })
            compare(findChild(bar, "catalogSearch").text, "stelvio")
        }

        function test_countSaysLoadingWhileTheCatalogueComesIn() {
            const f = makeBar()
            f.m.ridesFound = 0
            f.m.loading = true
            compare(findChild(f.bar, "catalogFound").text, "Loading rides…")
            f.m.loading = false
            compare(findChild(f.bar, "catalogFound").text, "0\u00a0rides found")
        }

        function test_fourQuickKeystrokesFilterOnceAfterTheLast() {
            const f = makeBar()
            const field = findChild(f.bar, "catalogSearch")
            field.forceActiveFocus()
            const started = Date.now()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_L)
            keyClick(Qt.Key_P)
            keyClick(Qt.Key_E)
            const lastKey = Date.now()
            verify(lastKey - started < 100, "the four keystrokes took " + (lastKey - started) + " ms")
            compare(f.m.callsNamed("name").length, 0, "a keystroke filtered at once")
            tryVerify(() => f.m.callsNamed("name").length > 0, 2000)
            const calls = f.m.callsNamed("name")
            compare(calls.length, 1)
            compare(calls[0].text, "alpe")
            verify(calls[0].at - lastKey >= 245, "filtered " + (calls[0].at - lastKey) + " ms after the last keystroke")
            verify(!findChild(f.bar, "searchApplyTimer").running)
        }

        function test_resetWhileTypingAppliesTheClearedText() {
            const f = makeBar()
            findChild(f.bar, "catalogSearch").forceActiveFocus()
            keyClick(Qt.Key_X)
            mouseClick(findChild(f.bar, "resetFilters"))
            compare(findChild(f.bar, "catalogSearch").text, "")
            tryVerify(() => f.m.callsNamed("name").length > 0, 2000)
            compare(f.m.callsNamed("name").length, 1)
            compare(f.m.callsNamed("name")[0].text, "")
        }

        function test_keyboardStepsOnASliderApplyOnce() {
            const f = makeBar()
            const slider = findChild(f.bar, "elevSlider")
            slider.first.handle.forceActiveFocus()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(f.m.callsNamed("elevation").length, 0, "a slider step filtered at once")
            compare(findChild(f.bar, "elevValue").text, "3 m \u2013 1000 m")
            tryVerify(() => f.m.callsNamed("elevation").length > 0, 2000)
            compare(f.m.callsNamed("elevation").length, 1)
            compare(f.m.callsNamed("elevation")[0].lo, 3)
            compare(f.m.callsNamed("elevation")[0].hi, 1000)
        }

        function test_chipsApplyAtOnce() {
            const f = makeBar()
            const chip = findChild(f.bar, "preDownloadCheck")
            mouseClick(chip)
            mouseClick(chip)
            compare(f.m.callsNamed("downloaded").map(c => c.on), [true, false])
        }

        function test_countReadsRidesFound_data() {
            return [{ tag: "none", found: 0, text: "0\u00a0rides found" },
                    { tag: "one", found: 1, text: "1\u00a0ride found" },
                    { tag: "two", found: 2, text: "2\u00a0rides found" },
                    { tag: "five", found: 5, text: "5\u00a0rides found" },
                    { tag: "many", found: 688, text: "688\u00a0rides found" }]
        }
        function test_countReadsRidesFound(data) {
            const f = makeBar()
            f.m.ridesFound = data.found
            compare(findChild(f.bar, "catalogFound").text, data.text)
        }

        // Without a ride in the tab (offline, nothing kept yet) the ranges
        // claim no bounds: each reads a dash and its slider waits, disabled,
        // while the count says what the list says.
        function test_aTabWithoutRidesShowsNoRanges_data() {
            return [{ tag: "web tab", web: true, values: ["elevValue", "diffValue", "timeValue"] },
                    { tag: "local tab", web: false, values: ["elevValue", "timeValue"] }]
        }
        function test_aTabWithoutRidesShowsNoRanges(data) {
            const m = createTemporaryObject(backendComponent, top, { webRides: data.web, sourceCount: 0, ridesFound: 0,
                                                                    elevationGainMin: 10 })
            const bar = createTemporaryObject(barComponent, top, { m: m, offline: true })
            for (const name of data.values)
                compare(findChild(bar, name).text, "\u2013", name)
            for (const name of ["elevSlider", "timeSlider"])
                verify(!findChild(bar, name).enabled, name)
            compare(findChild(bar, "catalogFound").text, "0\u00a0rides found")
            // The rides come: the ranges read theirs.
            m.sourceCount = 12
            verify(findChild(bar, "elevSlider").enabled)
            compare(findChild(bar, "elevValue").text, "10 m \u2013 1000 m")
        }

        function test_boundsMoveBothHandlesWithoutApplying() {
            const f = makeBar()
            const slider = findChild(f.bar, "elevSlider")
            f.m.elevationGainMin = 200
            f.m.elevationGainMax = 4000
            f.m.elevationGainBoundsChanged()
            compare(slider.first.value, 200)
            compare(slider.second.value, 4000)
            compare(f.m.callsNamed("elevation").length, 0)
        }

        function test_presetShowsItsOptions() {
            const f = makeBar()
            f.m.presetApplied(1, 7)
            compare(findChild(f.bar, "completedCombo").currentIndex, 1)
            compare(findChild(f.bar, "sortCombo").currentIndex, 1)
            f.m.presetApplied(4, -1)
            compare(findChild(f.bar, "completedCombo").currentIndex, 2)
            compare(findChild(f.bar, "sortCombo").currentIndex, 1)
            compare(f.m.calls.length, 0)
        }

        function test_localTabHidesTheWebOnlyParts() {
            const m = createTemporaryObject(backendComponent, top, { webRides: false })
            const bar = createTemporaryObject(barComponent, top, { m: m })
            verify(!findChild(bar, "countryCombo").visible)
            verify(!findChild(bar, "preDownloadCheck").visible)
            verify(!findChild(bar, "diffSlider").visible)
            verify(findChild(bar, "timeSlider").visible)
        }

        function test_formStacksBelow680() {
            const f = makeBar()
            const search = findChild(f.bar, "catalogSearch")
            const sort = findChild(f.bar, "sortCombo")
            f.bar.width = 680
            waitForRendering(f.bar)
            verify(sort.mapToItem(f.bar, 0, 0).x > search.mapToItem(f.bar, 0, 0).x + search.width - 1)
            f.bar.width = 679
            tryVerify(() => sort.mapToItem(f.bar, 0, 0).y > search.mapToItem(f.bar, 0, 0).y + search.height)
        }

        function test_shortWindowGetsTheCompactBar() {
            const f = makeBar()
            const window = f.bar.Window.window
            const tallHeight = window.height
            const form = findChild(f.bar, "filterForm")
            try {
                window.height = 519
                tryVerify(() => f.bar.compact)
                verify(findChild(f.bar, "compactBar").visible)
                verify(!form.visible)
                mouseClick(findChild(f.bar, "filtersToggle"))
                verify(f.bar.expanded)
                verify(form.visible)
                verify(!findChild(f.bar, "catalogSearch").visible, "the form repeats the compact bar's search")
                compare(findChild(f.bar, "filtersToggle").text, "Done")
                window.height = 520
                tryVerify(() => !f.bar.compact)
                verify(!f.bar.expanded)
                verify(form.visible)
                verify(findChild(f.bar, "catalogSearch").visible)
            } finally {
                window.height = tallHeight
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import velomira

// The workouts pane's filters, sort, pages, selection and action, over a
// stand-in back-end holding a handful of rows.
Item {
    id: top
    width: 1300
    height: 900

    QtObject {
        id: fake
        property var workouts: []
        property int ftp: 250
        property string myWorkoutsFolder: "/home/rider/Workouts"
        property var ridden: []
        function rideWorkout(key) { ridden = ridden.concat([key]) }
    }

    Component { id: paneComponent; TrainingWorkoutsPane {} }

    function row(key, source, name, typeName, seconds, tss, ifText, tags, extra) {
        return Object.assign({ key: key, source: source, name: name, typeName: typeName, durationSec: seconds,
                               durationText: Math.round(seconds / 60) + " min", tss: tss, ifText: ifText, tags: tags,
                               samples: [{ t: 0, p: 150 }, { t: seconds, p: 200 }], maxPower: 200,
                               graphSeconds: Math.max(1, seconds) }, extra || {})
    }

    readonly property var five: [
        row("e", "velomira", "Easy Spin", "Recovery", 1800, 45, "0.55", []),
        row("b", "velomira", "Big Threshold", "Threshold", 5700, 118.2, "0.95", ["Threshold"]),
        row("a", "velomira", "Alpine Tempo", "Tempo", 1230, 31.4, "0.75", ["tempo", "climbing"]),
        row("d", "velomira", "Dawn Sweet Spot", "Sweet Spot", 3600, 45, "0.88", ["sweet spot"]),
        row("c", "mine", "Cadence Drills", "", 2400, 0, "", ["Sweet", "Spot"], { author: "Me" }),
    ]

    function numbered(count) {
        const rows = []
        for (let i = 1; i <= count; ++i)
            rows.push(row("k" + i, "velomira", "W" + String(i).padStart(3, "0"), "Tempo", 600 + i * 60, i, "0.70", []))
        return rows
    }

    function keys(rows) { return rows.map(r => r.key) }

    function findChildren(item, test) {
        let found = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (test(child))
                found.push(child)
            found = found.concat(findChildren(child, test))
        }
        return found
    }

    TestCase {
        name: "WorkoutsPane"
        when: windowShown

        function cleanup() {
            top.Window.window.height = top.height // a failed compact test leaves no short window behind
        }

        function init() {
            failOnWarning(/Binding loop/)
            fake.workouts = []
            fake.ridden = []
            fake.ftp = 250
        }

        function makePane(rows, props) {
            fake.workouts = rows
            const pane = createTemporaryObject(paneComponent, top,
                                               Object.assign({ t: fake, width: 1300, height: 900 }, props || {}))
            verify(pane)
            wait(0) // the queued snap of the sliders
            return pane
        }

        function test_withoutRows() {
            const pane = makePane([])
            compare([pane.timeLo, pane.timeHi, pane.tssLo, pane.tssHi], [0, 60, 0, 10])
            compare([pane.minIf, pane.maxIf], [0.3, 1.2])
            compare(pane.pageCount, 1)
            compare(pane.pageStart, 0)
            compare(pane.pageButtons, [0])
            compare(pane.selected, null)
            compare(pane.selectedIndex, -1)
            compare(pane.anyFilter, false)
            compare(findChild(pane, "emptyMessage").text, "Loading workouts…")
            verify(!findChild(pane, "rangeText").visible)
            compare(findChild(pane, "emptyLabel").visible, true)
            pane.ride(pane.selected)
            compare(fake.ridden, [])
        }

        function test_rowsArrivingLaterSnapTheRanges() {
            const pane = makePane([])
            fake.workouts = five
            tryCompare(pane, "minTime", 1200)
            compare([pane.minTime, pane.maxTime, pane.minTss, pane.maxTss], [1200, 5700, 31, 119])
            compare([pane.timeSlider.first.value, pane.timeSlider.second.value], [1200, 5700])
            compare([pane.tssSlider.first.value, pane.tssSlider.second.value], [31, 119])
            compare(pane.anyFilter, false)
            compare(pane.rows.length, 5)

            // A reloaded list with a new longest workout widens every range again; the search stays.
            pane.minTss = 50
            pane.filterText = "e"
            verify(pane.tssNarrowed)
            fake.workouts = five.concat([row("f", "velomira", "Forever", "Endurance", 7300, 200, "0.60", [])])
            tryCompare(pane, "maxTime", 7320)
            compare([pane.minTss, pane.maxTss, pane.rangesNarrowed], [31, 200, 0])
            compare(pane.filterText, "e")

            // Same bounds: the narrowing stays.
            pane.minTss = 50
            fake.workouts = fake.workouts.slice()
            wait(0)
            compare(pane.minTss, 50)
        }

        function test_filters_data() {
            return [
                { tag: "nothing", set: {}, keys: ["a", "b", "c", "d", "e"] },
                { tag: "search a tag, any case", set: { filterText: "THRESHOLD" }, keys: ["b"] },
                { tag: "search across two tags", set: { filterText: "sweet spot" }, keys: ["c", "d"] },
                { tag: "search a type", set: { filterText: "recov" }, keys: ["e"] },
                { tag: "own files", set: { source: "mine" }, keys: ["c"] },
                { tag: "library", set: { source: "velomira" }, keys: ["a", "b", "d", "e"] },
                { tag: "type", set: { typeFilter: "Tempo" }, keys: ["a"] },
                { tag: "tag", set: { tagFilter: "Threshold" }, keys: ["b"] },
                { tag: "tss range keeps rows without tss", set: { minTss: 50, maxTss: 80 }, keys: ["c"] },
                { tag: "intensity range", set: { minIf: 0.8, maxIf: 1.0 }, keys: ["b", "c", "d"] },
                { tag: "time range, ends included", set: { minTime: 1800, maxTime: 3600 }, keys: ["c", "d", "e"] },
                { tag: "combined", set: { source: "velomira", filterText: "sp" }, keys: ["d", "e"] },
            ]
        }

        function test_filters(data) {
            const pane = makePane(five)
            for (const name in data.set)
                pane[name] = data.set[name]
            compare(keys(pane.rows), data.keys)
            compare(pane.anyFilter, data.keys.length < 5)
        }

        function test_zeroLengthWorkout_data() {
            return [
                { tag: "shortest positive 40 s", shortest: 40, listed: true },
                { tag: "shortest positive a minute", shortest: 60, listed: false },
            ]
        }

        function test_zeroLengthWorkout(data) {
            const pane = makePane([row("z", "mine", "Zero", "", 0, 0, "", []),
                                   row("s", "mine", "Short", "", data.shortest, 0, "", [])])
            compare(pane.rows.some(r => r.key === "z"), data.listed)
        }

        // An own workout's badge follows its name, whether the name fits, wraps or is cut (init fails on a
        // binding loop).
        function test_ownBadgeFollowsTheName_data() {
            return [
                { tag: "short", name: "Hills" },
                { tag: "wrapped", name: "Long hill repeats with a rather long name that wraps" },
                { tag: "cut", name: "Long hill repeats with a rather long name that wraps onto its second line and on" },
            ]
        }
        function test_ownBadgeFollowsTheName(data) {
            const rows = five.filter(r => r.source !== "mine")
            const pane = makePane(rows.concat([row("m", "mine", data.name, "", 1800, 0, "", [], { author: "Me" })]))
            pane.width = 820
            let badge = null
            tryVerify(() => (badge = findChildren(pane, c => c.text === "Mine" && c.visible)[0]) !== undefined)
            const name = findChildren(badge.parent, c => c.objectName === "workoutName")[0]
            verify(name)
            // Clear of the name's text, inside the row, and right after a name that fits, once the
            // row is laid out at its new width.
            tryVerify(() => badge.x >= Math.min(name.contentWidth, name.width) + 8 - 0.5
                             && badge.x + badge.width <= name.parent.width + 0.5
                             && (data.tag !== "short" || Math.abs(badge.x - (name.contentWidth + 8)) <= 1))
        }

        function test_menusOfferAllRows() {
            const pane = makePane(five)
            compare(pane.types, ["Recovery", "Sweet Spot", "Tempo", "Threshold"])
            compare(pane.tags, ["Spot", "Sweet", "Threshold", "climbing", "sweet spot", "tempo"])
            pane.source = "mine"
            compare(pane.types.length, 4)
        }

        function test_sort() {
            const pane = makePane(five)
            compare(keys(pane.rows), ["a", "b", "c", "d", "e"])
            pane.sortBy("tss")
            compare(keys(pane.rows), ["c", "a", "d", "e", "b"])
            compare(pane.arrow("tss"), " ▲")
            compare(pane.arrow("name"), "")
            pane.sortBy("tss")
            compare(keys(pane.rows), ["b", "d", "e", "a", "c"]) // equal TSS stay A–Z
            compare(pane.arrow("tss"), " ▼")
            pane.sortBy("name")
            compare(keys(pane.rows), ["a", "b", "c", "d", "e"])
            pane.sortBy("name")
            compare(keys(pane.rows), ["e", "d", "c", "b", "a"])
            pane.sortBy("duration")
            compare(keys(pane.rows), ["a", "e", "c", "d", "b"])
            pane.sortBy("if")
            compare(keys(pane.rows), ["c", "e", "a", "d", "b"])
            pane.sortBy("type")
            compare(keys(pane.rows.filter(r => r.key !== "c")), ["e", "d", "a", "b"])
        }

        function test_headingTapSorts() {
            const pane = makePane(five)
            const headings = findChildren(pane.listPart, h => h.key === "tss")
            compare(headings.length, 1)
            mouseClick(headings[0])
            compare(pane.sortKey, "tss")
            compare(headings[0].text, "TSS ▲")
        }

        // Each heading stands over its column: the type's left edges and the IF's right edges meet.
        function test_headingsSitOverTheirColumns() {
            const pane = makePane(five)
            waitForRendering(pane)
            const heading = key => findChildren(pane.listPart, h => h.key === key)[0]
            const cell = name => findChildren(pane.listPart, c => c.objectName === name && c.visible)[0]
            const left = item => item.mapToItem(pane, 0, 0).x
            const right = item => item.mapToItem(pane, item.width, 0).x
            compare(left(heading("type")), left(cell("cell:type")))
            compare(right(heading("if")), right(cell("cell:if")))
        }

        function test_paging() {
            const pane = makePane(numbered(30))
            compare(pane.pageCount, 2)
            pane.goToPage(1)
            compare(pane.selectedKey, "k26")
            compare(keys(pane.pageRows), ["k26", "k27", "k28", "k29", "k30"])
            compare(findChild(pane, "rangeText").text, "26–30 of 30")
            pane.setPageSize(10)
            compare(pane.page, 2)
            compare(keys(pane.pageRows)[0], "k21")
            compare(pane.selectedKey, "k26")
            pane.goToPage(7)
            compare(pane.page, 2)
            compare(pane.selectedKey, "k21")

            // A new search shows the first page, the selection stays where it is.
            pane.filterText = "w0"
            compare(pane.page, 0)
            compare(pane.selected.key, "k21")
            compare(pane.selectedIndex, 20)
        }

        function test_pageSizeKeepsTheFirstRowInView() {
            const pane = makePane(numbered(120))
            pane.goToPage(2)
            pane.selectedKey = "k60"
            pane.setPageSize(100)
            compare(pane.page, 0)
            compare(findChild(pane, "rangeText").text, "1–100 of 120")
            compare(pane.selectedKey, "k60")
        }

        function test_pageButtons_data() {
            return [
                { tag: "first", page: 0, buttons: [0, 1, -1, 9] },
                { tag: "second", page: 1, buttons: [0, 1, 2, -1, 9] },
                { tag: "middle", page: 5, buttons: [0, -1, 4, 5, 6, -1, 9] },
                { tag: "ninth", page: 8, buttons: [0, -1, 7, 8, 9] },
                { tag: "last", page: 9, buttons: [0, -1, 8, 9] },
            ]
        }

        function test_pageButtons(data) {
            const pane = makePane(numbered(100))
            pane.setPageSize(10)
            pane.goToPage(data.page)
            compare(pane.pageButtons, data.buttons)
        }

        function test_pagerButtons() {
            const pane = makePane(numbered(83))
            pane.goToPage(3)
            compare(findChild(pane, "rangeText").text, "76–83 of 83")
            const buttons = findChildren(pane.listPart.pageButtonRow, b => b.text !== undefined && b.current !== undefined)
            compare(buttons.map(b => b.text), ["‹", "1", "2", "3", "4", "›"])
            compare(buttons.map(b => b.enabled), [true, true, true, true, true, false])
            compare(buttons.map(b => b.current), [false, false, false, false, true, false])
            pane.selectedKey = "k80"
            mouseClick(buttons[4]) // the current page's own button picks its first row again
            compare(pane.selectedKey, "k76")
            mouseClick(buttons[0])
            compare(pane.page, 2)
        }

        function test_selectionFollowsFilters() {
            const pane = makePane(five)
            compare(pane.selected.key, "a") // nothing picked: the first row
            pane.selectedKey = "d"
            pane.tagFilter = "Threshold"
            compare(pane.selected.key, "b")
            pane.tagFilter = ""
            compare(pane.selected.key, "d")
            pane.filterText = "nothing like this"
            compare(pane.selected, null)
            compare(pane.selectedIndex, -1)
            compare(findChild(pane, "emptyMessage").text, "No workouts match.")
            verify(!findChild(pane, "rangeText").visible)
            const list = pane.listPart.list
            list.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(fake.ridden, [])
        }

        function test_arrowKeysWalkAcrossPages() {
            const pane = makePane(numbered(30))
            pane.selectAt(24)
            compare(pane.page, 0)
            const list = pane.listPart.list
            list.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(pane.selectedKey, "k26")
            compare(pane.page, 1)
            compare(list.currentIndex, 0)
            keyClick(Qt.Key_Up)
            compare(pane.selectedKey, "k25")
            compare(pane.page, 0)
            pane.selectAt(0)
            keyClick(Qt.Key_Up)
            compare(pane.selectedKey, "k1")
            pane.selectAt(30) // beyond the end: nothing
            compare(pane.selectedKey, "k1")

            // A new sort shows the first page; the selection stays with its workout.
            pane.selectAt(27)
            pane.sortBy("name")
            compare(pane.page, 0)
            compare(pane.selectedIndex, 2)
            compare(list.currentIndex, 2)
            pane.selectAt(0)
            pane.sortBy("name") // back to A–Z: the selection now stands on the last page
            compare(pane.page, 0)
            compare(pane.selectedIndex, 29)
            compare(list.currentIndex, -1)
            keyClick(Qt.Key_Up)
            compare(pane.selectedKey, "k29")
            compare(pane.page, 1)
            compare(list.currentIndex, 3)
        }

        function test_rideWorkout() {
            const pane = makePane(five)
            const list = pane.listPart.list
            waitForRendering(list)
            const third = list.itemAtIndex(2)
            mouseDoubleClickSequence(third)
            compare(pane.selectedKey, "c")
            compare(fake.ridden, ["c"])
            compare(pane.selectedKey, "c")
            verify(list.activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(fake.ridden, ["c", "d"])
            mouseClick(pane.details.actionButton)
            compare(fake.ridden, ["c", "d", "d"])
            compare(pane.details.actionButton.text, "▶  Choose a Ride")
        }

        function test_withoutBackEndTheActionIsOff() {
            const pane = makePane(five, { t: null })
            compare(pane.rows.length, 0)
            verify(!pane.details.actionButton.enabled)
            pane.ride(five[0])
        }

        function test_resetFilters() {
            const pane = makePane(five)
            const resetChip = pane.filterBar.resetChip
            verify(!resetChip.visible)
            pane.nameField.forceActiveFocus()
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_P)
            compare(pane.filterText, "sp")
            compare(pane.compactName.text, "") // only the compact field copies into the other
            pane.source = "mine"
            pane.typeFilter = "Tempo"
            pane.minTime = 1800
            pane.sortBy("tss")
            pane.setPageSize(10)
            pane.selectedKey = "d"
            verify(resetChip.visible)
            mouseClick(resetChip)
            compare([pane.filterText, pane.nameField.text, pane.source, pane.typeFilter, pane.tagFilter],
                    ["", "", "all", "", ""])
            compare(pane.anyFilter, false)
            compare([pane.sortKey, pane.sortAscending, pane.pageSize, pane.selectedKey], ["tss", true, 10, "d"])
            verify(!resetChip.visible)
        }

        function test_rangeHandles() {
            const pane = makePane(five)
            const bar = pane.filterBar
            const badge = findChild(bar, "rangesBadge")
            mouseClick(bar.rangesChip)
            tryCompare(bar.rangesPopup, "opened", true)

            // Code writing the model leaves the handles alone.
            pane.minTss = 40
            compare(pane.tssSlider.first.value, 31)
            pane.snapSliders()

            pane.tssSlider.forceActiveFocus()
            pane.tssSlider.first.handle.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(pane.minTss, 32)
            compare(pane.rangesNarrowed, 1)
            verify(badge.visible)
            verify(bar.resetChip.visible)
            keyClick(Qt.Key_Left)
            compare(pane.rangesNarrowed, 0)
            verify(!badge.visible)
            verify(!bar.resetChip.visible)

            pane.ifSlider.second.handle.forceActiveFocus()
            keyClick(Qt.Key_Left)
            compare(pane.maxIf.toFixed(2), "1.19")
            pane.timeSlider.second.handle.forceActiveFocus()
            keyClick(Qt.Key_Left)
            compare(pane.maxTime, 5700 - 60)
            compare(pane.rangesNarrowed, 2)

            // The popover's Reset puts back the ranges only, and stays open.
            pane.source = "mine"
            pane.filterText = "x"
            pane.snapSliders()
            compare(pane.rangesNarrowed, 0)
            compare([pane.source, pane.filterText], ["mine", "x"])
            verify(bar.rangesPopup.opened)
            compare(pane.ifSlider.first.value.toFixed(2) + " – " + pane.ifSlider.second.value.toFixed(2), "0.30 – 1.20")
            bar.rangesPopup.close()
        }

        function test_menuChip() {
            const pane = makePane(five)
            const chip = pane.filterBar.typeChip
            compare(chip.options, ["All", "Recovery", "Sweet Spot", "Tempo", "Threshold"])
            mouseClick(chip)
            tryCompare(chip.menu, "opened", true)
            mouseClick(chip.menu.itemAt(3))
            compare(pane.typeFilter, "Tempo")
            compare(chip.currentIndex, 3)
            verify(chip.active)
            mouseClick(chip)
            tryCompare(chip.menu, "opened", true)
            const spy = createTemporaryObject(spyComponent, top, { target: chip, signalName: "picked" })
            mouseClick(chip.menu.itemAt(3)) // the ticked choice again stays ticked
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 3)
            verify(chip.menu.itemAt(3).checked)
            compare([0, 1, 2, 4].map(i => chip.menu.itemAt(i).checked), [false, false, false, false])

            // A type no longer offered reads All while it still filters.
            fake.workouts = five.filter(r => r.key !== "a")
            compare(chip.currentIndex, 0)
            compare(pane.rows.length, 0)
            verify(pane.filterBar.resetChip.visible)
        }

        Component { id: spyComponent; SignalSpy {} }

        function test_ownFilesNote() {
            const pane = makePane(five)
            const note = findChild(pane, "ownFilesNote")
            verify(!note.visible)
            pane.source = "mine"
            verify(note.visible)
            compare(note.text, "Add your own .zwo, .erg or .mrc files to /home/rider/Workouts and they appear here.")
        }

        // A file of the rider's folder that was refused is named with its reason, among all and
        // the rider's own workouts, not among the service's.
        function test_refusedFilesNote() {
            const pane = makePane(five)
            const note = findChild(pane, "refusedFilesNote")
            verify(!note.visible)
            pane.refusedFilesMessage = "Could not import:\nHour.zwo: it is cut short"
            verify(note.visible)
            compare(note.text, "Could not import:\nHour.zwo: it is cut short")
            pane.source = "velomira"
            verify(!note.visible)
            pane.source = "mine"
            verify(note.visible)
            pane.refusedFilesMessage = ""
            verify(!note.visible)
        }

        function test_count_data() {
            return [
                { tag: "one", search: "easy", text: "1\u00a0workout" },
                { tag: "two", search: "sweet", text: "2\u00a0workouts" },
                { tag: "none", search: "zzz", text: "0\u00a0workouts" },
                { tag: "all", search: "", text: "5\u00a0workouts" },
            ]
        }

        // Both forms of the bar count, each count kept on one line with its word.
        function test_count(data) {
            const pane = makePane(five)
            pane.filterText = data.search
            compare(findChild(pane, "countLabel").text.replace(/<\/?b>/g, ""), data.text)
            compare(findChild(pane, "compactCountLabel").text, data.text)
        }

        function test_columns_data() {
            return [
                { tag: "640", width: 640, thumbs: false, room: 278 },
                { tag: "641", width: 641, thumbs: true, room: 127 },
            ]
        }

        function test_columns(data) {
            // Tall enough that the stacked form needs no scroll bar beside the list.
            const pane = makePane(five, { width: data.width, height: 1200 })
            compare(pane.listWidth, data.width)
            compare(pane.showThumbs, data.thumbs)
            compare(pane.nameRoomWithType, data.room)
            const typeHeading = findChildren(pane.listPart, h => h.key === "type")[0]
            compare(typeHeading.visible, pane.showType)
        }

        // A long title takes its row's second line before it is cut, in a
        // narrow column (350 px) and a wide chooser alike; a short one stays one line.
        function test_longTitlesTakeTwoLines_data() {
            return [
                { tag: "narrow column", width: 350, summary: "" },
                { tag: "narrow column with a summary", width: 350, summary: "Steady" },
                { tag: "wide pane", width: 1300, summary: "" },
            ]
        }
        function test_longTitlesTakeTwoLines(data) {
            const title = "Threshold over-unders with a long descriptive name from a coach"
            const pane = makePane([row("l", "velomira", title, "Threshold", 3600, 70, "0.9", [], { summary: data.summary }),
                                   row("s", "velomira", "Easy", "Recovery", 1800, 20, "0.5", [])],
                                  { width: data.width })
            waitForRendering(pane)
            const names = findChildren(pane, c => c.objectName === "workoutName")
            const shown = n => n.text.replace(/\u2060/g, "")
            const longName = names.find(n => shown(n) === title)
            const shortName = names.find(n => shown(n) === "Easy")
            verify(longName && shortName)
            tryVerify(() => longName.width > 0)
            if (data.width < 1000)
                verify(longName.implicitWidth > longName.width, "the title fits its column on one line")
            if (longName.implicitWidth > longName.width)
                compare(longName.lineCount, 2)
            compare(shortName.lineCount, 1)
            verify(!shortName.truncated)
        }

        function test_textFormats_data() {
            return [
                { tag: "0 s", sec: 0, label: "0 min", clock: "0:00" },
                { tag: "29 s", sec: 29, label: "0 min", clock: "0:00" },
                { tag: "30 s", sec: 30, label: "1 min", clock: "0:01" },
                { tag: "59 min 30 s", sec: 3570, label: "1 h", clock: "1:00" },
                { tag: "65 min", sec: 3900, label: "1 h 5 min", clock: "1:05" },
                { tag: "90 min", sec: 5400, label: "1 h 30 min", clock: "1:30" },
                { tag: "600 min", sec: 36000, label: "10 h", clock: "10:00" },
                { tag: "missing", sec: undefined, label: "0 min", clock: "0:00" },
            ]
        }

        function test_textFormats(data) {
            const pane = makePane([])
            compare(pane.timeLabel(data.sec), data.label)
            compare(pane.clock(data.sec), data.clock)
        }

        function test_detailsLines_data() {
            return [
                { tag: "author and type", row: { author: "Ann", typeName: "Tempo", durationText: "41 min", tss: 57.6, ifText: "0.91", maxPower: 290 },
                  author: "By Ann · Tempo", figures: "41 min  ·  TSS 58  ·  IF 0.91", stats: ["Time", "TSS", "Intensity", "Hardest effort"] },
                { tag: "type alone, time alone", row: { author: "", typeName: "Tempo", durationText: "30 min", tss: 0, ifText: "", maxPower: 1 },
                  author: "Tempo", figures: "30 min", stats: ["Time"] },
                { tag: "nothing", row: { tss: 0, maxPower: 1 }, author: "", figures: "", stats: ["Time"] },
            ]
        }

        function test_detailsLines(data) {
            const pane = makePane([Object.assign({ key: "x", name: "X", source: "velomira" }, data.row)])
            const panel = pane.details
            compare(panel.authorLine, data.author)
            compare(findChild(panel, "authorLine").visible, data.author !== "")
            compare(panel.figuresLine, data.figures)
            const stats = findChildren(findChild(panel, "figuresRow"), s => s.label !== undefined && s.unit !== undefined)
            compare(stats.filter(s => s.visible).map(s => s.label), data.stats)
            compare(findChild(panel, "tagsRow").visible, false)
        }

        function test_descriptionIsSafeMarkdown() {
            const pane = makePane([row("x", "velomira", "X", "", 600, 0, "", [], { description: "plain" })])
            const label = pane.details.description
            const oneLine = label.contentHeight
            verify(oneLine > 0)
            const picture = "qrc:/res/velomira-logotype.png"
            const cases = [
                "<img src=\"" + picture + "\">",
                "![logo](" + picture + ")",
                "![logo][p]\n\n[p]: " + picture,
                "\\![logo](" + picture + ")",
                "one<br><br><br>line",
                "<span style=\"font-size:80px\">big</span>",
                "&lt;img src=\"" + picture + "\"&gt;",
            ]
            for (const text of cases) {
                fake.workouts = [row("x", "velomira", "X", "", 600, 0, "", [], { description: text })]
                compare(label.contentHeight, oneLine, text)
            }
            fake.workouts = [row("x", "velomira", "X", "", 600, 0, "", [], { description: "# Heading" })]
            verify(label.contentHeight > oneLine) // Markdown is still read
            fake.workouts = [row("x", "velomira", "X", "", 600, 0, "", [], { description: "**bold** & <b>not</b>" })]
            compare(label.text.indexOf("<b>"), -1)
            verify(!pane.details.descriptionView.interactive)
        }

        function test_longDescriptionScrollsVertically() {
            const pane = makePane([row("x", "velomira", "X", "", 600, 0, "", [],
                                       { description: "Ride easy.\n\n".repeat(200) })])
            const view = pane.details.descriptionView
            verify(view.interactive)
            compare(view.contentWidth, view.width)
            view.contentY = 1e6
            view.returnToBounds()
            tryVerify(() => view.contentY <= view.contentHeight - view.height)
        }

        function test_stackedFormKeepsThePanelWhole_data() {
            return [
                { tag: "tall window", height: 1300, scrolls: false },
                { tag: "short window", height: 640, scrolls: true },
            ]
        }

        function test_stackedFormKeepsThePanelWhole(data) {
            const pane = makePane(five, { width: 820, height: data.height })
            verify(!pane.wide && !pane.compact)
            const panel = pane.details
            const button = panel.actionButton
            // Everything the panel shows lies inside it, the button last.
            tryVerify(() => button.mapToItem(panel, 0, button.height).y <= panel.height - 24 + 0.5)
            verify(panel.height >= 460)
            const scroller = findChild(pane, "workoutsScroller")
            compare(scroller.interactive, data.scrolls)
            verify(pane.listPart.list.height >= 200)
            scroller.contentY = scroller.contentHeight - scroller.height
            const bottom = button.mapToItem(scroller, 0, button.height).y
            verify(bottom <= scroller.height, "the action button can be scrolled into view: " + bottom)
        }

        function test_compactForm() {
            const pane = makePane(five)
            const window = top.Window.window
            const height = window.height
            verify(!pane.compact)
            window.height = 480
            tryCompare(pane, "compact", true)
            verify(!pane.wide)
            verify(!pane.nameField.visible)
            verify(!findChild(pane, "countLabel").visible)

            pane.compactName.forceActiveFocus()
            keyClick(Qt.Key_T)
            keyClick(Qt.Key_H)
            compare(pane.filterText, "th")
            compare(pane.nameField.text, "th")
            compare(keys(pane.rows), ["b"])

            const list = pane.listPart.list
            waitForRendering(list)
            mouseClick(list.itemAtIndex(0))
            compare(pane.selectedKey, "b")
            verify(pane.showingDetails)
            verify(!list.visible)
            verify(pane.details.visible)
            verify(!pane.details.descriptionView.visible)
            verify(!findChild(pane.details, "ftpBadge").visible)
            verify(findChild(pane.details, "figuresLine").visible)
            pane.filtersExpanded = true

            window.height = height
            tryCompare(pane, "compact", false)
            compare([pane.showingDetails, pane.filtersExpanded], [false, false])
            verify(list.visible)
            compare(pane.nameField.text, "th") // the search typed while short is still there
        }

        function test_ftpBadge_data() {
            return [
                { tag: "ftp above the peak", ftp: 300, peak: 200, share: 1 / 1.1 },
                { tag: "ftp half the peak", ftp: 150, peak: 300, share: 150 / 330 },
            ]
        }

        function test_ftpBadge(data) {
            fake.ftp = data.ftp
            const pane = makePane([row("x", "velomira", "X", "", 600, 0, "", [], { maxPower: data.peak })])
            const graph = pane.details.bigGraph
            const badge = findChild(pane.details, "ftpBadge")
            verify(badge.visible)
            compare(badge.text, "FTP " + data.ftp + " W")
            const lineFromBottom = graph.y + graph.height - (badge.y + badge.height + 3)
            fuzzyCompare(lineFromBottom / graph.height, data.share, 0.001)
        }
    }
}

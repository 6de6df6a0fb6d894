import QtQuick
import QtTest
import velomira
import "qrc:/qt/qml/velomira/ridudegui/CompetitorTable.js" as Table

// The recorded competitors' table: an empty leaderboard says so in words, a
// selected row stands out in every theme, and columns hold their texts whole
// while the names have room to spare.
Item {
    id: top
    width: 900
    height: 500

    ListModel { id: noRows }
    Component { id: signalSpy; SignalSpy {} }
    Component {
        id: tableComponent
        RecordedCompetitorsTable { width: 700; height: 300 }
    }
    Component {
        id: liveComponent
        LiveCompetitorsTable { width: 700; height: 300 }
    }

    TestCase {
        name: "CompetitorTables"
        when: windowShown

        function test_anEmptyLeaderboardSaysWhy_data() {
            return [
                { tag: "nobody", model: true, mine: false, text: "Nobody has ridden this course yet: you will be the first." },
                { tag: "not me", model: true, mine: true, text: "You have not ridden this course yet." },
                { tag: "no model", model: false, mine: false, text: "Nobody has ridden this course yet: you will be the first." },
            ]
        }
        function test_anEmptyLeaderboardSaysWhy(data) {
            noRows.clear()
            const table = createTemporaryObject(tableComponent, top,
                                                { competitorsModel: data.model ? noRows : null, filterChecked: data.mine })
            const empty = findChild(table, "recordedEmpty")
            verify(empty.visible)
            compare(empty.text, data.text)
            noRows.append({ rankRole: "1", riderRole: "Marta", dateRole: "", finishTimeRole: "1:00:00", powerRole: "",
                            wattPerKgRole: "", speedRole: "", isOwnRiderRole: false })
            tryCompare(empty, "visible", !data.model)
        }

        // How many activities may be picked, counted at 0, 1, 2 and 5, the
        // count kept on one line with its word.
        function test_theIntroCountsThePicks_data() {
            return [0, 1, 2, 5].map(n => ({ tag: n + " picks", n: n }))
        }
        function test_theIntroCountsThePicks(data) {
            const picks = { selectedCompetitorCount: 0, maxSelectedCompetitors: data.n, recordedSortColumn: -1,
                            recordedSortAscending: true }
            const table = createTemporaryObject(tableComponent, top, { competitorsModel: noRows, selectionBackend: picks,
                                                                       height: 400 })
            compare(findChild(table, "recordedIntro").text,
                    "Pick up to " + data.n + "\u00a0" + (data.n === 1 ? "activity" : "activities")
                    + " to race against: your own rides and other riders'.")
        }

        // The live table says only what it knows: offline, nobody's riding
        // can be known, so it does not say that nobody rides.
        function test_anEmptyLiveTableSaysWhy_data() {
            return [
                { tag: "online", offline: false, text: "No riders are currently on this ride." },
                { tag: "offline", offline: true, text: "You're offline. Riders on this ride show once you're connected." },
            ]
        }
        function test_anEmptyLiveTableSaysWhy(data) {
            noRows.clear()
            const table = createTemporaryObject(liveComponent, top, { competitorsModel: noRows, offline: data.offline })
            const empty = findChild(table, "liveEmpty")
            verify(empty)
            verify(empty.visible)
            compare(empty.text, data.text)
        }

        // While the earlier rides load, and when they did not come: the words,
        // a spinner only while loading, and "Try again" once they failed.
        function test_aLeaderboardOnItsWaySaysSo_data() {
            return [
                { tag: "loading", loading: true, failed: false, offline: false,
                  text: "Loading earlier rides on this course…" },
                { tag: "loading offline", loading: true, failed: false, offline: true,
                  text: "Loading earlier rides on this course…" },
                { tag: "failed", loading: false, failed: true, offline: false,
                  text: "Couldn't load the earlier rides on this course." },
                { tag: "offline", loading: false, failed: true, offline: true,
                  text: "You're offline. Earlier rides on this course load once you're connected." },
            ]
        }
        function test_aLeaderboardOnItsWaySaysSo(data) {
            noRows.clear()
            const table = createTemporaryObject(tableComponent, top, { competitorsModel: noRows, loading: data.loading,
                                                                       failed: data.failed, offline: data.offline })
            const retries = signalSpy.createObject(table, { target: table, signalName: "retryRequested" })
            verify(!findChild(table, "recordedEmpty").visible, "no \"nobody yet\" before the answer")
            verify(findChild(table, "recordedState").visible)
            compare(findChild(table, "recordedStateText").text, data.text)
            compare(findChild(table, "recordedLoading").visible, data.loading)
            const retry = findChild(table, "recordedRetry")
            compare(retry.visible, data.failed)
            if (data.failed) {
                waitForItemPolished(table)
                mouseClick(retry)
                compare(retries.count, 1)
            }
            table.loading = false
            table.failed = false
            verify(!findChild(table, "recordedState").visible)
            verify(findChild(table, "recordedEmpty").visible)
        }

        // A narrow table keeps the rider's name and finish time in columns;
        // what the hidden columns held reads on a second line under the name.
        function test_aCompactRowShowsItsDetailsUnderTheName_data() {
            return [
                { tag: "every figure", date: "12/05/2024", power: "214 W", wkg: "3.1", speed: "28.4 km/h",
                  line: "12/05/2024  ·  214 W  ·  3.1  ·  28.4 km/h" },
                { tag: "no power meter", date: "12/05/2024", power: "", wkg: "", speed: "28.4 km/h",
                  line: "12/05/2024  ·  28.4 km/h" },
            ]
        }
        function test_aCompactRowShowsItsDetailsUnderTheName(data) {
            noRows.clear()
            noRows.append({ rankRole: "1", riderRole: "Marta", dateRole: data.date, finishTimeRole: "1:00:00",
                            powerRole: data.power, wattPerKgRole: data.wkg, speedRole: data.speed,
                            isOwnRiderRole: false })
            const table = createTemporaryObject(tableComponent, top, { competitorsModel: noRows, width: 420 })
            verify(table.compact)
            const detail = findChild(table, "competitorDetailLine")
            verify(detail !== null)
            tryVerify(() => detail.visible)
            waitForItemPolished(table)
            compare(detail.text, data.line)
            verify(detail.height >= detail.contentHeight && detail.contentHeight > 0, "the line is laid out")
            const name = findChild(table, "competitorName")
            compare(name.text, "Marta")
            verify(detail.mapToItem(table, 0, 0).y >= name.mapToItem(table, 0, name.height).y, "under the name")
            const row = detail.parent.parent
            verify(detail.mapToItem(row, 0, detail.height).y <= row.height, "inside its row")
        }

        // Light and dark rows with highlights near and far from them.
        function test_selectionStandsOutFromTheRows_data() {
            return [
                { tag: "light", window: "#f4f4f6", windowText: "#1b1b1f", highlight: "#2a7bd4" },
                { tag: "dark, orange highlight", window: "#14151a", windowText: "#e8e8ec", highlight: "#ff6b2b" },
                { tag: "dark, blue highlight", window: "#1e2230", windowText: "#e6e9f0", highlight: "#5b8def" },
                { tag: "dark, deep blue highlight", window: "#0e1424", windowText: "#dfe6f5", highlight: "#1f3a8a" },
                { tag: "highlight like the rows", window: "#303030", windowText: "#f0f0f0", highlight: "#333333" },
                { tag: "pale highlight", window: "#ffffff", windowText: "#000000", highlight: "#f0f4ff" },
            ]
        }
        function test_selectionStandsOutFromTheRows(data) {
            const window = Qt.color(data.window)
            const zebra = Table.mix(Qt.color(data.windowText), window, 0.03)
            const fill = Table.selectionFill(Qt.color(data.highlight), [window, zebra])
            verify(Table.contrast(fill, window) >= 3, "against the rows: " + Table.contrast(fill, window))
            verify(Table.contrast(fill, zebra) >= 3, "against the striped rows: " + Table.contrast(fill, zebra))
            const text = Table.readableOn(fill, [Qt.color(data.windowText), Qt.color("white"), Qt.color("black")])
            verify(Table.contrast(text, fill) >= 4.5, "its text: " + Table.contrast(text, fill))
        }

        // A compact row's figures run on under the finish time: a line too
        // long for the name's column alone still reads whole where the row
        // has the room.
        function test_compactFiguresTakeTheRowsRoom() {
            noRows.clear()
            noRows.append({ rankRole: "1", riderRole: "Marta", dateRole: "27 Nov 2026", finishTimeRole: "1:13:00",
                            powerRole: "251 W", wattPerKgRole: "3.4 W/Kg", speedRole: "19.2 km/h",
                            isOwnRiderRole: false })
            const table = createTemporaryObject(tableComponent, top, { competitorsModel: noRows, width: 360 })
            verify(table.compact)
            const detail = findChild(table, "competitorDetailLine")
            tryVerify(() => detail.visible)
            waitForItemPolished(table)
            const name = findChild(table, "competitorName")
            verify(detail.implicitWidth > name.width, "the line is longer than the name's column")
            verify(!detail.truncated, "cut at " + detail.width + " px of " + detail.implicitWidth)
        }

        function test_columnsKeepTheirWidthsWhileTheNamesHaveRoom_data() {
            return [
                { tag: "room to spare", wanted: [20, 90, 70], available: 400, rest: 120, widths: [20, 90, 70] },
                { tag: "just fits", wanted: [20, 90, 70], available: 300, rest: 120, widths: [20, 90, 70] },
                { tag: "too narrow", wanted: [20, 90, 90], available: 220, rest: 120, widths: [10, 45, 45] },
                { tag: "no room", wanted: [20, 90], available: 100, rest: 120, widths: [0, 0] },
            ]
        }
        function test_columnsKeepTheirWidthsWhileTheNamesHaveRoom(data) {
            compare(Table.fitWidths(data.wanted, data.available, data.rest), data.widths)
        }
    }
}

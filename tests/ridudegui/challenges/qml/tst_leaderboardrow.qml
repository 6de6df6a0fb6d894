import QtQuick
import QtTest
import velomira

// What a leaderboard row says of how much of the challenge a rider has done,
// in each of the board's three forms.
Item {
    id: top
    width: 1400
    height: 1200

    QtObject {
        id: backend
        property var challenge: ({ challengeID: 5, name: "Alpine Week", status: "live" })
        property var rides: []
        property var fastest: ({ riders: 5, entries: [
            { rank: 1, name: "Ana", rides: 4, timeText: "3:40:12", distanceText: "98.10 km", elevationText: "4060 m", percent: 135 },
            { rank: 2, name: "Ben", rides: 3, timeText: "2:36:50", distanceText: "73.50 km", elevationText: "3010 m", percent: 100 },
            { rank: 3, name: "Cleo", rides: 3, timeText: "2:40:00", distanceText: "73.50 km", elevationText: "3010 m", percent: 99 },
            { rank: 4, name: "Dora", rides: 1, timeText: "1:02:05", distanceText: "24.30 km", elevationText: "1120 m", percent: 0 },
            { rank: 5, name: "Eli", rides: 1, timeText: "0:48:30", distanceText: "18.20 km", elevationText: "1480 m" }] })
        property var distance: ({ entries: [] })
        property bool detailLoading: false
        property bool detailFailed: false
        function closeChallenge() {}
        function retryChallenge() {}
    }

    Component { id: viewComponent; ChallengeView {} }

    TestCase {
        name: "LeaderboardRow"
        when: windowShown

        function collect(item, name, found) {
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                collect(item.children[i], name, found)
            return found
        }

        // The data rows on screen, top to bottom.
        function dataRows(view) {
            return collect(view, "boardRow", []).filter(r => r.visible && !r.header && !!r.entry)
                .sort((a, b) => a.mapToItem(view, 0, 0).y - b.mapToItem(view, 0, 0).y)
        }

        function shownIn(row, name) {
            const forms = ["boardWideForm", "boardOneLineForm", "boardTwoLineForm"].map(f => collect(row, f, [])[0])
            const form = forms.filter(f => f.visible)
            compare(form.length, 1, "one form of " + row.entry.name + " is shown")
            return collect(form[0], name, [])
        }

        function test_percentages_data() {
            return [
                { tag: "wide", width: 1200, form: "boardWideForm" },
                { tag: "one line", width: 800, form: "boardOneLineForm" },
                { tag: "two lines", width: 600, form: "boardTwoLineForm" }]
        }

        // A figure past the whole is the service's own, never cut to 100; a
        // missing one reads nothing rather than a made-up 0 %.
        function test_percentages(data) {
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: data.width, height: 1200 })
            // The rows stand in place once the view is drawn.
            waitForRendering(view)
            const rows = dataRows(view)
            compare(rows.map(r => r.entry.name), ["Ana", "Ben", "Cleo", "Dora", "Eli"])
            const texts = rows.map(r => shownIn(r, "boardPercent")[0].text)
            compare(texts, ["135%", "100%", "99%", "0%", ""])
            for (const r of rows)
                verify(collect(r, data.form, [])[0].visible, r.entry.name + " in its form")
        }

        // The wide form's bar: full and green at the whole and past it, a
        // highlight-coloured part below it, an empty track without a figure.
        function test_completionBars() {
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1200, height: 1200 })
            waitForRendering(view)
            const rows = dataRows(view)
            const expected = [{ part: 1, green: true }, { part: 1, green: true }, { part: 0.99, green: false },
                              { part: 0, green: false }, { part: 0, green: false }]
            for (let i = 0; i < rows.length; ++i) {
                const bar = shownIn(rows[i], "boardBar")[0]
                tryVerify(() => bar.width > 0)
                const fill = collect(bar, "fill", [])[0]
                fuzzyCompare(fill.width / bar.width, expected[i].part, 0.001, rows[i].entry.name)
                compare(Qt.colorEqual(bar.fillColor, view.colors.green), expected[i].green, rows[i].entry.name)
            }
        }

        // The two-line form joins its figures with a middle dot between two spaces each side.
        function test_twoLineSummary() {
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 600, height: 1200 })
            waitForRendering(view)
            const rows = dataRows(view)
            compare(shownIn(rows[3], "boardSummary")[0].text, "1\u00a0ride  \u00b7  24.30 km  \u00b7  1120 m")
            compare(shownIn(rows[0], "boardSummary")[0].text, "4\u00a0rides  \u00b7  98.10 km  \u00b7  4060 m")
        }
    }
}

import QtQuick
import QtTest
import velomira
import "../../Positioned.js" as Positioned

// The plan view reloads its weeks while the window changes width: the weeks
// emptied, a turn of the event loop, then new weeks and a new width before
// the view lays itself out again, in either order; the load chart's bars, the
// week cards and their sessions then stand where the view shows them.
Item {
    id: top
    width: 1400
    height: 1000

    QtObject {
        id: backend
        property var plan: ({ planID: 5, name: "Plan", weeks: 6 })
        property var planWeeks: []
        property var myPlan: null
        property bool planLoading: false
        property bool planFailed: false
        property int ftp: 200
        function closePlan() {}
        function dateLabel(o) { return "Mon " + o }
        function dayNames() { return ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"] }
        function isoDate(o) { return "2027-01-0" + (1 + o) }
        function startPlan() {}
        function openUrl(u) {}
    }

    Component { id: viewComponent; TrainingPlanView {} }

    // `n` weeks of one to three sessions each.
    function weeks(n, k) {
        const list = []
        for (let i = 1; i <= n; ++i) {
            const sessions = []
            for (let j = 0; j <= (i + k) % 3; ++j)
                sessions.push({ name: "S" + i + j, day: 1 + 2 * j, durationText: "1 h", tss: 50 + j, samples: [],
                                maxPower: 300, graphSeconds: 3600, notes: j === 1 ? "easy -- spin" : "" })
            list.push({ week: i, tss: 100 + 10 * i + k, totalText: "3 h", notes: "n" + i, sessions: sessions })
        }
        return list
    }

    TestCase {
        name: "TrainingPlanViewReload"
        when: windowShown

        function faults(view) {
            const found = []
            const shown = backend.planWeeks
            const bars = Positioned.rowFault(findChild(view, "loadBars"), shown.length, shown.length > 8 ? 8 : 14)
            if (bars !== "")
                found.push("loadBars: " + bars)
            const cards = findChild(view, "weekCardColumn")
            const cardsFault = Positioned.columnFault(cards, shown.length, 16)
            if (cardsFault !== "")
                found.push("weekCardColumn: " + cardsFault)
            const shownCards = Positioned.rowsOf(cards)
            for (let i = 0; i < shownCards.length && i < shown.length; ++i) {
                const rows = Positioned.columnFault(findChild(shownCards[i], "sessionRows"), shown[i].sessions.length, 0)
                if (rows !== "")
                    found.push("week " + (i + 1) + ": " + rows)
            }
            return found.join("; ")
        }

        // The widths go across the one at which the rows narrow.
        function test_reloadAndNewWidthInOneTurn_data() {
            return [{ tag: "weeks dropped, a turn, a new width, new weeks", order: "width first" },
                    { tag: "weeks dropped, a turn, new weeks, a new width", order: "rows first" },
                    { tag: "weeks dropped, a turn, new weeks", order: "rows only" },
                    { tag: "a new width alone", order: "width only" }]
        }
        function test_reloadAndNewWidthInOneTurn(data) {
            backend.planWeeks = weeks(8, 0)
            const view = createTemporaryObject(viewComponent, top, { t: backend, width: 1280, height: 900 })
            verify(view)
            waitForRendering(view)
            compare(faults(view), "")
            for (let i = 1; i <= 50; ++i) {
                const width = i % 2 === 0 ? 1280 : 700
                if (data.order === "width only") {
                    view.width = width
                } else {
                    backend.planWeeks = []
                    wait(0)
                    if (data.order === "width first")
                        view.width = width
                    backend.planWeeks = weeks(6 + i % 4, i)
                    if (data.order === "rows first")
                        view.width = width
                }
                waitForRendering(view)
                compare(faults(view), "", "turn " + i)
            }
        }
    }
}

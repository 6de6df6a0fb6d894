import QtQuick
import QtTest
import velomira
import "../../Positioned.js" as Positioned

// The Training page reloads its rows while the window changes width: the
// plan's weeks (the week strip, the past weeks folded, the coming weeks'
// cards and their sessions) or the plans' categories emptied, a turn of the
// event loop, then new rows and a new width before the page lays itself out
// again, in either order; the rows then stand where the page shows them.
Item {
    id: top
    width: 1500
    height: 1000

    QtObject {
        id: fake
        property var myPlan: ({ name: "Base", planID: 7 })
        property var nextSession: ({})
        property var schedule: []
        property var categories: []
        property var workouts: []
        property bool planOpen: false
        property bool loading: false
        property bool busy: false
        property bool failed: false
        property bool signedIn: true
        property string actionError: ""
        property int ftp: 250
        function setActive(a) {}
        function refresh() {}
        function isoDate(offset) {
            const d = new Date("2026-12-16T12:00:00")
            d.setDate(d.getDate() + offset)
            return Qt.formatDate(d, "yyyy-MM-dd")
        }
        function dateLabel(offset) { return isoDate(offset) }
        function dayNames() { return ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"] }
    }

    Component { id: pageComponent; TrainingPage {} }

    // Weeks around the 16th: `past` before it, this week, `coming - 1` after
    // it, each of two or three sessions.
    function schedule(past, coming, k) {
        const weeks = []
        for (let w = 0; w < past + coming; ++w) {
            const sessions = []
            const first = (w - past) * 7 - 1 // this week's first session is on the 15th
            for (let j = 0; j < 2 + (w + k) % 2; ++j) {
                const offset = first + 2 * j
                sessions.push({ dateIso: fake.isoDate(offset), shortDate: fake.dateLabel(offset), name: "S" + w + j,
                                status: offset < 0 ? "completed" : "planned", key: "k" + w + j,
                                userSessionID: 100 * w + j, durationText: "1 h", tss: 40 + j })
            }
            weeks.push({ week: w + 1, sessions: sessions })
        }
        return weeks
    }
    function categories(n, k) {
        const list = []
        for (let i = 0; i < n; ++i) {
            const plans = []
            for (let j = 0; j < 1 + (i + k) % 4; ++j)
                plans.push({ planID: 10 * i + j, name: "Plan " + i + j, slug: "p" + i + j,
                             summary: j % 2 ? "A longer summary that takes a second line on a narrow card" : "Short",
                             weeklyTss: [100, 150, 200] })
            list.push({ id: i, name: "Category " + i, color: "#f76707", blurb: "Blurb", plans: plans })
        }
        return list
    }

    TestCase {
        name: "TrainingPageReload"
        when: windowShown

        function weeksFaults(page) {
            const found = []
            const check = function (name, fault) { if (fault !== "") found.push(name + ": " + fault) }
            if (page.weekStrip.length === 7)
                check("weekStrip", Positioned.rowFault(findChild(page, "weekStrip"), 7, 0))
            const coming = fake.schedule.filter(w => !page.weekIsPast(w))
            const past = fake.schedule.filter(w => page.weekIsPast(w))
            const cards = findChild(page, "comingWeekCards")
            check("comingWeekCards", Positioned.columnFault(cards, coming.length, 16))
            const shownCards = Positioned.rowsOf(cards)
            for (let i = 0; i < shownCards.length && i < coming.length; ++i)
                check("week " + coming[i].week, Positioned.columnFault(findChild(shownCards[i], "weekSessionRows"),
                                                                      coming[i].sessions.length, 0))
            check("pastWeekRows", Positioned.columnFault(findChild(page, "pastWeekRows"), past.length, 0, 22))
            return found.join("; ")
        }
        function plansFaults(page) {
            const found = []
            const blocks = findChild(page, "categoryBlocks")
            const fault = Positioned.columnFault(blocks, fake.categories.length, 30)
            if (fault !== "")
                found.push("categoryBlocks: " + fault)
            const shown = Positioned.rowsOf(blocks)
            for (let i = 0; i < shown.length && i < fake.categories.length; ++i) {
                const grid = findChild(shown[i], "planCards")
                const cards = Positioned.rowsOf(grid)
                if (cards.length !== fake.categories[i].plans.length)
                    found.push("category " + i + ": " + cards.length + " cards")
                // A row's cards are as tall as its tallest, at a whole pixel.
                for (let c = 0; c < cards.length; ++c) {
                    const row = cards.filter((card, n) => Math.floor(n / grid.columns) === Math.floor(c / grid.columns))
                    const tallest = Math.ceil(Math.max(...row.map(card => card.implicitHeight)))
                    // Each in a cell as wide as the card, up to a whole pixel.
                    const cell = Math.ceil((grid.width - (grid.columns - 1) * 20) / grid.columns)
                    if (cards[c].width !== cell || cards[c].x !== (c % grid.columns) * (cell + 20) || cards[c].height !== tallest)
                        found.push("category " + i + " card " + c + ": " + cards[c].width + "x" + cards[c].height)
                }
            }
            return found.join("; ")
        }

        function test_reloadAndNewWidthInOneTurn_data() {
            const rows = []
            for (const section of ["mine", "plans"])
                rows.push({ tag: section + ": rows dropped, a turn, a new width, new rows", section: section, order: "width first" },
                          { tag: section + ": rows dropped, a turn, new rows, a new width", section: section, order: "rows first" },
                          { tag: section + ": rows dropped, a turn, new rows", section: section, order: "rows only" })
            return rows
        }
        function test_reloadAndNewWidthInOneTurn(data) {
            const mine = data.section === "mine"
            fake.schedule = schedule(2, 3, 0)
            fake.categories = categories(3, 0)
            const page = createTemporaryObject(pageComponent, top, { t: fake, section: data.section, width: 1400, height: 900 })
            verify(page)
            compare(page.shown, data.section)
            waitForRendering(page)
            const faults = mine ? weeksFaults : plansFaults
            compare(faults(page), "")
            for (let i = 1; i <= 50; ++i) {
                // Across the widths at which the schedule narrows and the plans take fewer columns.
                const width = i % 2 === 0 ? 1400 : 800
                if (mine)
                    fake.schedule = []
                else
                    fake.categories = []
                wait(0)
                if (data.order === "width first")
                    page.width = width
                if (mine)
                    fake.schedule = schedule(1 + i % 2, 2 + i % 3, i)
                else
                    fake.categories = categories(1 + i % 3, i)
                if (data.order === "rows first")
                    page.width = width
                waitForRendering(page)
                compare(faults(page), "", "turn " + i)
            }
        }

        // What is wrong with a header row whose shown items stand left to
        // right `spacing` apart, a filler pushing the last to its right end; "".
        function headerFault(row) {
            const shown = []
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].visible)
                    shown.push(row.children[i])
            let x = 0
            for (let i = 0; i < shown.length; ++i) {
                if (Math.abs(shown[i].x - x) > 1)
                    return "item " + i + " of " + shown.length + " stands at " + shown[i].x + ", not " + x
                x = shown[i].x + shown[i].width + row.spacing
            }
            if (Math.abs(x - row.spacing - row.width) > 1)
                return "the last item ends at " + (x - row.spacing) + " in a row of " + row.width
            return ""
        }
        function headersFaults(page) {
            const found = []
            const check = function (name, rows) {
                if (rows.length === 0)
                    found.push(name + ": none shown")
                for (let i = 0; i < rows.length; ++i) {
                    const row = findChild(rows[i], name)
                    const fault = row ? headerFault(row) : "no header"
                    if (fault !== "")
                        found.push(name + " " + i + ": " + fault)
                }
            }
            check("comingWeekHeader", Positioned.rowsOf(findChild(page, "comingWeekCards")))
            check("pastWeekHeader", Positioned.rowsOf(findChild(page, "pastWeekRows")))
            return found.join("; ")
        }

        // The schedule is there before the page has its first width, so the
        // weeks' totals, hidden while the schedule is narrow, show only once
        // the page is wide: at the right end of their week's header.
        function test_weekTotalsOnceTheScheduleWidens_data() {
            const rows = []
            for (const drawnFirst of [false, true])
                for (const widths of [[1400], [1400, 800], [1400, 800, 1400], [800, 1400]])
                    rows.push({ tag: (drawnFirst ? "drawn without a width, then " : "then ") + widths.join(", "),
                                drawnFirst: drawnFirst, widths: widths })
            return rows
        }
        function test_weekTotalsOnceTheScheduleWidens(data) {
            fake.schedule = schedule(2, 3, 0)
            const page = createTemporaryObject(pageComponent, top, { t: fake, section: "mine" })
            verify(page)
            verify(page.narrowSchedule)
            if (data.drawnFirst)
                waitForRendering(top)
            for (const width of data.widths) {
                page.width = width
                page.height = 900
                waitForRendering(page)
                compare(page.narrowSchedule, width < 1000)
                compare(headersFaults(page), "", "at " + width)
            }
        }
    }
}

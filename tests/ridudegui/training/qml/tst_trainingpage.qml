import QtQuick
import QtTest
import velomira

// The Training page's and the challenge view's own rules, over stand-in back-ends.
Item {
    id: top
    width: 1200
    height: 900

    QtObject {
        id: fake
        property string today: "2026-12-16"
        property var myPlan: ({})
        property var nextSession: ({})
        property var schedule: []
        property var categories: []
        property var workouts: []
        property bool planOpen: false
        property bool loading: false
        property bool busy: false
        property bool failed: false
        property string actionError: ""
        property int ftp: 250
        property var plan: ({})
        property var planWeeks: []
        property var calls: []
        function setActive(a) { calls.push("active:" + a) }
        function refresh() { calls.push("refresh") }
        property bool signedIn: true
        function requestSignIn() { calls.push("signIn") }
        function isoDate(offset) {
            const d = new Date(today + "T12:00:00")
            d.setDate(d.getDate() + offset)
            return Qt.formatDate(d, "yyyy-MM-dd")
        }
        function dateLabel(offset) { return isoDate(offset) }
        function dayNames() { return ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"] }
        function completeOutdoors(id, name) { calls.push("outdoors:" + id + ":" + name) }
    }

    Component { id: pageComponent; TrainingPage {} }
    Component { id: viewComponent; ChallengeView {} }
    Component { id: planViewComponent; TrainingPlanView { width: 900; height: 700 } }

    function s(date, status, extra) {
        return Object.assign({ dateIso: date, status: status, shortDate: date.slice(-2) }, extra || {})
    }

    TestCase {
        name: "TrainingPage"
        when: windowShown

        function init() {
            fake.today = "2026-12-16"
            fake.myPlan = {}
            fake.schedule = []
            fake.calls = []
            fake.signedIn = true
        }

        function test_planDescriptionIsMarkdownWithoutHtmlOrPictures() {
            const view = createTemporaryObject(planViewComponent, top, { t: fake })
            fake.plan = { name: "Base", description: "plain" }
            waitForRendering(view) // laid out at its width once shown
            const label = findChild(view, "planDescription")
            verify(label)
            const oneLine = label.contentHeight
            verify(oneLine > 0)
            const picture = "qrc:/res/velomira-logotype.png"
            for (const text of ["![logo](" + picture + ")", "<img src=\"" + picture + "\">", "one<br><br><br>line"]) {
                fake.plan = { name: "Base", description: text }
                compare(label.contentHeight, oneLine, text)
            }
            fake.plan = { name: "Base", description: "# Heading" }
            verify(label.contentHeight > oneLine)
            fake.plan = {}
        }

        function test_shownSection_data() {
            return [
                { tag: "mine without plan", section: "mine", plan: false, shown: "plans" },
                { tag: "mine with plan", section: "mine", plan: true, shown: "mine" },
                { tag: "plans", section: "plans", plan: true, shown: "plans" },
                { tag: "workouts", section: "workouts", plan: false, shown: "workouts" },
                { tag: "default with plan", section: "", plan: true, shown: "mine" },
                { tag: "default without plan", section: "", plan: false, shown: "plans" },
            ]
        }

        function test_shownSection(data) {
            fake.myPlan = data.plan ? { name: "Base" } : {}
            const page = createTemporaryObject(pageComponent, top, { t: fake, section: data.section })
            compare(page.shown, data.shown)
            compare(fake.calls[0], "active:false") // told once even while off screen
        }

        // Nobody signed in: the page says so and offers the sign-in.
        function test_signInRow() {
            fake.signedIn = false
            const page = createTemporaryObject(pageComponent, top, { t: fake })
            const row = findChild(page, "signInRow")
            verify(row.visible)
            waitForItemPolished(page)
            mouseClick(findChild(page, "trainingSignInButton"))
            compare(fake.calls[fake.calls.length - 1], "signIn")
            fake.signedIn = true
            verify(!row.visible)
        }

        // A first load that failed says so, in words about the network when there is none, and asks again.
        function test_failureRow_data() {
            return [
                { tag: "online", offline: false, text: "Training couldn't be loaded." },
                { tag: "offline", offline: true, text: "You're offline. Your training loads once you're connected." },
            ]
        }
        function test_failureRow(data) {
            fake.failed = true
            const page = createTemporaryObject(pageComponent, top, { t: fake, offline: data.offline })
            const row = findChild(page, "failureRow")
            verify(row.visible)
            compare(findChild(page, "failureText").text, data.text)
            waitForItemPolished(page)
            mouseClick(row.children[1])
            compare(fake.calls[fake.calls.length - 1], "refresh")
            fake.failed = false
            verify(!row.visible)
        }

        function test_weeks() {
            const page = createTemporaryObject(pageComponent, top, { t: fake })
            compare(page.weekIsPast({ sessions: [s("2026-12-14", "completed"), s("2026-12-15", "missed")] }), true)
            compare(page.weekIsPast({ sessions: [s("2026-12-16", "planned")] }), false) // ends today
            compare(page.weekIsPast({ sessions: [] }), false)
            compare(page.weekRange({ sessions: [] }), "")
            compare(page.weekRange({ sessions: [s("2026-12-16", "planned")] }), "16")
            compare(page.weekRange({ sessions: [s("2026-12-14", "planned"), s("2026-12-16", "planned")] }), "14 – 16")
            compare(page.weekTss({ sessions: [s("", "planned", { tss: 40.4 }), s("", "planned", { tss: 40.4 })] }), 81)
            compare(page.dotColor(s("", "planned", { completionPct: 0 })), page.amber)
            compare(page.dotColor(s("", "planned", { completionPct: -1 })), ThemeColors.hairline)
            compare(page.dotColor(s("", "skipped", { completionPct: 50 })), ThemeColors.surface2)
            page.toggleWeek(3)
            page.toggleWeek(2)
            page.toggleWeek(3)
            compare(page.openWeeks[3], false)
            compare(page.openWeeks[2], true)
            page.confirmOutdoors(7, undefined)
            compare(fake.calls[fake.calls.length - 1], "outdoors:7:")
        }

        function test_weekStrip_data() {
            return [
                { tag: "Sunday", today: "2026-12-20", first: "2026-12-14", todayIndex: 6 },
                { tag: "Monday", today: "2026-12-14", first: "2026-12-14", todayIndex: 0 },
            ]
        }

        function test_weekStrip(data) {
            fake.today = data.today
            fake.myPlan = { name: "Base" }
            fake.schedule = [{ week: 1, sessions: [s("2026-12-15", "planned", { name: "a" }), s("2026-12-15", "planned", { name: "b" }),
                                                   s("2026-12-22", "planned", { name: "later" })] }]
            const page = createTemporaryObject(pageComponent, top, { t: fake })
            compare(page.weekStrip.length, 7)
            compare(page.weekStrip[0].iso, data.first)
            compare(page.weekStrip[data.todayIndex].isToday, true)
            compare(page.weekStrip[1].s.name, "b") // the later of two on one date
            compare(page.weekStrip[2].s, null)
            compare(page.afterToday.name, data.today === "2026-12-20" ? "later" : "a")
        }

        function shownItems(item, test, found) {
            found = found || []
            if (!item.visible)
                return found
            if (test(item))
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                shownItems(item.children[i], test, found)
            return found
        }

        // A finished plan is looked back on: no session is today's and none
        // offers a ride or a skip; its status chips are whole in either row form.
        // A plan's counted texts at 0, 1, 2 and 5, each count kept on one line with its word.
        function test_countedTexts_data() {
            return [0, 1, 2, 5].map(n => ({ tag: "counting " + n, n: n }))
        }
        function test_countedTexts(data) {
            const n = data.n
            const word = (one, many) => "\u00a0" + (n === 1 ? one : many)
            fake.categories = [{ id: 1, name: "Base", color: "#667382",
                                 plans: [{ planID: 5, slug: "base", name: "Base", weeks: n, ridesPerWeek: n }] }]
            const plans = createTemporaryObject(pageComponent, top, { t: fake, width: 1200, height: 900, section: "plans" })
            compare(findChild(plans, "planFacts").text,
                    "<b>" + n + "</b>" + word("week", "weeks") + "  \u00b7  <b>" + n + "</b>" + word("ride / week", "rides / week"))
            for (const completed of [false, true]) {
                fake.myPlan = { name: "Base", planID: 7, completed: completed, currentWeek: 1, weeks: 1, done: 0, total: n,
                                missed: n, skipped: n }
                const mine = createTemporaryObject(pageComponent, top, { t: fake, width: 1200, height: 900, section: "mine" })
                if (completed)
                    compare(findChild(mine, "finishedSessions").text,
                            "0 of " + n + word("session", "sessions") + " done. Great work -- ready for the next one?")
                else {
                    compare(findChild(mine, "planSessions").text, "<b>0</b> of " + n + word("session", "sessions") + " done")
                    compare(findChild(mine, "planMissed").text,
                            n > 0 ? n + "\u00a0missed \u00b7 " + n + "\u00a0skipped" : "")
                }
            }
            fake.categories = []
        }

        function test_finishedPlanOffersNoRide_data() {
            return [
                { tag: "running, wide", completed: false, width: 1200 },
                { tag: "running, narrow", completed: false, width: 820 },
                { tag: "finished, wide", completed: true, width: 1200 },
                { tag: "finished, narrow", completed: true, width: 820 },
            ]
        }

        function test_finishedPlanOffersNoRide(data) {
            fake.myPlan = { name: "Base", completed: data.completed, currentWeek: 1, weeks: 1 }
            fake.schedule = [{ week: 1, sessions: [
                s("2026-12-14", "completed", { name: "Done one", key: "w:1", statusText: "Done", completionPct: 100 }),
                s("2026-12-16", "planned", { name: "Today's", key: "w:2", isToday: true }),
                s("2026-12-18", "planned", { name: "Later", key: "w:3" })] }]
            const page = createTemporaryObject(pageComponent, top, { t: fake, width: data.width, height: 900,
                                                                     section: "mine" })
            waitForRendering(page)
            const rides = shownItems(page, i => i.text === qsTr("Choose a Ride"))
            const chips = shownItems(page, i => i.objectName === "statusChip")
            const chipTexts = chips.map(c => c.text)
            if (data.completed) {
                compare(rides.length, 0)
                verify(chipTexts.indexOf("Today") < 0, chipTexts.join(","))
                verify(chipTexts.indexOf("Not ridden") >= 0, chipTexts.join(","))
            } else {
                verify(rides.length >= 2)
                verify(chipTexts.indexOf("Today") >= 0, chipTexts.join(","))
            }
            for (const chip of chips)
                verify(chip.width >= chip.implicitWidth - 0.5, chip.text + " is cut: " + chip.width + " < " + chip.implicitWidth)
        }
    }

    TestCase {
        name: "ChallengeView"
        when: windowShown

        QtObject {
            id: challenges
            property var challenge: ({ challengeID: 1, name: "C", status: "live" })
            property var rides: []
            property var fastest: ({ entries: [] })
            property var distance: ({ entries: [{ rank: 4, isYou: false }], you: { rank: 17, isYou: true }, riders: 40 })
            property bool detailLoading: false
            property bool detailFailed: false
        }

        function test_pagesAndOrder() {
            challenges.rides = [
                { rideID: 1, sortOrder: 2, rideName: "Bay", completed: false, inCatalogue: true, rating: 4 },
                { rideID: 2, sortOrder: 1, rideName: "Alp", completed: true, inCatalogue: true, rating: 4 },
                { rideID: 3, sortOrder: 3, rideName: "Cove", completed: false, inCatalogue: false, rating: 5 }]
            const view = createTemporaryObject(viewComponent, top, { ch: challenges, width: 1200, height: 800 })
            compare(view.clampPage(5, 25), 2)
            compare(view.clampPage(1, 0), 0)
            compare(view.nextRide.rideID, 1) // not done, in the catalogue, first in order
            compare(view.myDistanceRow.rank, 17)
            view.sortBy("rating")
            compare(view.sortedRides.map(r => r.rideID), [2, 1, 3]) // ties keep the challenge's order
            view.sortBy("rating")
            compare(view.sortedRides.map(r => r.rideID), [3, 2, 1])
            view.sortBy("rideName")
            compare(view.sortedRides.map(r => r.rideName), ["Alp", "Bay", "Cove"])
            view.ridesPage = 3
            challenges.challenge = { challengeID: 2, name: "D", status: "past" }
            compare(view.ridesPage, 0)
            compare(view.sortKey, "sortOrder")
        }
    }
}

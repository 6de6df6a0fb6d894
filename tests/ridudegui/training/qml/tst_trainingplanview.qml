import QtQuick
import QtTest
import velomira

// The training plan view over a stand-in back-end: where the start card
// stands, what it offers, the load chart and the weeks list.
Item {
    id: top
    width: 1700
    height: 1000

    QtObject {
        id: backend
        property var plan: ({})
        property var planWeeks: []
        property bool planLoading: false
        property bool planFailed: false
        property var myPlan: ({})
        property bool busy: false
        property string actionError: ""
        property int ftp: 250
        property var calls: []
        function closePlan() { calls.push("close") }
        function openUrl(url) { calls.push("url:" + url) }
        function startPlan(date, days, policy) { calls.push(["start", date, days.join(","), policy].join(":")) }
        function isoDate(offset) { return "iso+" + offset }
        function dateLabel(offset) { return "label+" + offset }
        function dayNames() { return ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"] }
    }

    Component { id: viewComponent; TrainingPlanView { height: 900 } }

    function samplePlan(extra) {
        return Object.assign({ planID: 7, name: "FTP Boost", ridesPerWeek: 3, defaultDays: [2, 4, 6], weeks: 6,
                               sessions: 18, hoursText: "5.0 h / week", color: "#f76707" }, extra || {})
    }

    function week(n, tss, sessions) { return { week: n, tss: tss, totalText: "t", sessions: sessions || [] } }

    TestCase {
        name: "TrainingPlanView"
        when: windowShown

        function init() {
            backend.plan = {}
            backend.planWeeks = []
            backend.myPlan = {}
            backend.busy = false
            backend.actionError = ""
            backend.calls = []
        }

        function findAll(item, name, found) {
            found = found || []
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findAll(item.children[i], name, found)
            return found
        }

        function shown(item, name) {
            return findAll(item, name).filter(i => {
                for (let p = i; p; p = p.parent)
                    if (!p.visible)
                        return false
                return true
            })
        }

        function dayButton(view, label) {
            const picker = shown(view, "startDayPicker")[0]
            for (let i = 0; i < picker.children.length; ++i)
                if (picker.children[i].text === label)
                    return picker.children[i]
            return null
        }

        function setWeeks(view, weeks) {
            backend.planWeeks = weeks
            waitForRendering(view)
        }

        function openView(width, plan) {
            const view = createTemporaryObject(viewComponent, top, { t: backend, width: width })
            backend.plan = plan || samplePlan()
            waitForRendering(view)
            return view
        }

        function test_placement_data() {
            return [
                { tag: "1064 wide", width: 1064, columnWidth: 1000, columnX: 32, wide: true, column: 572 },
                { tag: "1063 narrow", width: 1063, columnWidth: 999, columnX: 32, wide: false, column: 999 },
                { tag: "1600 capped", width: 1600, columnWidth: 1400, columnX: 100, wide: true, column: 972 },
            ]
        }

        function test_placement(data) {
            const view = openView(data.width)
            compare(view.columnWidth, data.columnWidth)
            compare(view.columnX, data.columnX)
            compare(view.wide, data.wide)
            const column = findAll(view, "planColumn")[0]
            compare(column.width, data.column)
            compare(column.x, data.columnX)
            compare(shown(view, "startCardWide").length, data.wide ? 1 : 0)
            compare(shown(view, "startCardNarrow").length, data.wide ? 0 : 1)
            if (data.wide) {
                const card = shown(view, "startCardWide")[0]
                compare(card.x, data.columnX + data.columnWidth - 400)
                compare(card.width, 400)
            }
        }

        function test_loadingAndFailedShowOnlyTheirLine() {
            const view = createTemporaryObject(viewComponent, top, { t: backend, width: 900 })
            backend.planLoading = true
            compare(shown(view, "planBusy").length, 1)
            compare(shown(view, "weeksHeading").length, 0)
            compare(shown(view, "startCardNarrow").length, 0)
            backend.planLoading = false
            backend.planFailed = true
            compare(shown(view, "planBusy").length, 0)
            compare(shown(view, "planFailedText").length, 1)
            compare(shown(view, "planNumbers").length, 0)
            backend.planFailed = false
        }

        function test_startCardMessage_data() {
            return [
                { tag: "on this plan", myPlan: { planID: 7, name: "FTP Boost" }, message: "You're on this plan." },
                { tag: "on another plan", myPlan: { planID: 3, name: "Base Builder" }, message: "You're on Base Builder." },
                { tag: "finished plan", myPlan: { planID: 3, name: "Base Builder", completed: true }, message: "" },
                { tag: "no plan", myPlan: {}, message: "" },
            ]
        }

        function test_startCardMessage(data) {
            backend.myPlan = data.myPlan
            const view = openView(900)
            const message = shown(view, "onAPlanMessage")
            compare(message.length, data.message ? 1 : 0)
            compare(shown(view, "startForm").length, data.message ? 0 : 1)
            if (data.message)
                verify(message[0].text.startsWith(data.message), message[0].text)
        }

        function test_myPlanClosesAndAsksForMyPlan() {
            backend.myPlan = { planID: 7, name: "FTP Boost" }
            const view = openView(900)
            const asked = createTemporaryObject(signalSpyComponent, top, { target: view, signalName: "myPlanRequested" })
            backend.actionError = "You're already on a plan -- see My plan."
            compare(shown(view, "actionError").length, 1) // also under the on-a-plan block
            mouseClick(shown(view, "myPlanButton")[0])
            compare(backend.calls, ["close"])
            compare(asked.count, 1)
        }

        function test_seedsEachPlanAfresh() {
            const view = openView(900)
            compare(view.days, [2, 4, 6])
            const start = shown(view, "startPlanButton")[0]
            verify(start.enabled)
            mouseClick(dayButton(view, "Th"))
            compare(view.days, [2, 6])
            verify(!start.enabled)
            mouseClick(dayButton(view, "Mo"))
            compare(view.days, [1, 2, 6])
            verify(start.enabled)
            mouseClick(shown(view, "laterButton")[0])
            mouseClick(shown(view, "keepChoice")[0])
            compare(view.policy, "keep")
            compare(shown(view, "startDate")[0].text, "label+1")
            mouseClick(start)
            compare(backend.calls, ["start:iso+1:1,2,6:keep"])

            backend.plan = samplePlan({ planID: 8, ridesPerWeek: 2, defaultDays: [3, 6] })
            compare(view.startOffset, 0)
            compare(view.policy, "skip")
            compare(view.days, [3, 6])
            backend.busy = true
            verify(!start.enabled)
            backend.busy = false
        }

        function test_dateStepperStopsAtTodayAndNinetyDays() {
            const view = openView(900)
            const earlier = shown(view, "earlierButton")[0]
            const later = shown(view, "laterButton")[0]
            verify(!earlier.enabled)
            verify(later.enabled)
            view.startOffset = 89
            mouseClick(later)
            compare(view.startOffset, 90)
            verify(!later.enabled)
            verify(earlier.enabled)
        }

        function test_noRidesPerWeekAsksForOneDay() {
            const view = openView(900, samplePlan({ ridesPerWeek: 0, defaultDays: [] }))
            verify(shown(view, "daysLabel")[0].text.endsWith("pick at least 1"))
            const start = shown(view, "startPlanButton")[0]
            verify(!start.enabled)
            mouseClick(dayButton(view, "Su"))
            verify(start.enabled)
        }

        function test_loadChart_data() {
            return [
                { tag: "all zero", tss: [0, 0], shown: false },
                { tag: "no weeks", tss: [], shown: false },
                { tag: "eight weeks", tss: [100, 50, 49, 0, 10, 20, 30, 40], shown: true, spacing: 14 },
                { tag: "nine weeks", tss: [100, 50, 49, 0, 10, 20, 30, 40, 60], shown: true, spacing: 8 },
            ]
        }

        function test_loadChart(data) {
            const view = openView(900)
            setWeeks(view, data.tss.map((t, i) => week(i + 1, t)))
            compare(shown(view, "loadChart").length, data.shown ? 1 : 0)
            // The heading stands over weeks only.
            compare(shown(view, "weeksHeading").length, data.tss.length > 0 ? 1 : 0)
            if (!data.shown)
                return
            const bars = shown(view, "loadBar")
            compare(bars.length, data.tss.length)
            compare(bars[0].parent.parent.parent.spacing, data.spacing)
            compare(bars[0].height, 82)
            compare(bars[0].fill, ThemeColors.loadBarHeavy)
            compare(bars[1].fill, ThemeColors.loadBarHeavy) // half the largest load exactly is dark
            compare(bars[2].fill, ThemeColors.loadBar)
            compare(bars[3].height, 4)
        }

        function test_numbersWithoutHours() {
            const view = openView(900, samplePlan({ hoursText: "", weeks: undefined }))
            setWeeks(view, [week(1, 0)])
            const numbers = shown(view, "planNumbers")[0]
            compare(numbers.children[0].value, "0")
            // No unit dangles after a missing figure.
            compare(numbers.children[2].value, "–")
            compare(numbers.children[2].unit, "")
        }

        // Without weeks the figures give way to a line that says so, no
        // heading stands over nothing, and Start plan is disabled with the
        // back-end's reason in sight.
        function test_planWithoutWeeks() {
            const reason = "This plan has no sessions yet, so there is nothing to start."
            const view = openView(900, samplePlan({ hoursText: "", weeks: 0, sessions: 0, ridesPerWeek: 0,
                                                    defaultDays: [6], startable: false, startBlockedText: reason }))
            compare(shown(view, "planNumbers").length, 0)
            compare(shown(view, "noWeeksText").length, 1)
            compare(shown(view, "weeksHeading").length, 0)
            const start = shown(view, "startPlanButton")[0]
            verify(!start.enabled)
            compare(shown(view, "startBlockedReason")[0].text, reason)

            // A plan that can start shows no such line.
            backend.plan = samplePlan()
            setWeeks(view, [week(1, 80)])
            verify(start.enabled)
            compare(shown(view, "startBlockedReason").length, 0)
            compare(shown(view, "noWeeksText").length, 0)
            compare(shown(view, "weeksHeading").length, 1)
        }

        function test_weekColumnsFollowTheCardWidth_data() {
            // A narrow view's card is as wide as its column: the view less 64.
            return [
                { tag: "760", width: 824, narrow: false },
                { tag: "759", width: 823, narrow: true },
            ]
        }

        function test_weekColumnsFollowTheCardWidth(data) {
            const view = openView(data.width)
            setWeeks(view, [week(1, 100, [{ name: "A", typeName: "Tempo" }])])
            const card = shown(view, "weekCard")[0]
            compare(card.width, data.width - 64)
            compare(card.narrowRows, data.narrow)
            compare(shown(view, "sessionThumb").length, data.narrow ? 0 : 1)
            compare(shown(view, "sessionType").length, data.narrow ? 0 : 1)
        }

        function test_sessionRows() {
            const view = openView(1700)
            setWeeks(view, [
                week(1, 100, [
                    { name: "Ramp", role: 4, roleText: "Test", tss: 47.6, notes: "Go -- hard--then easy" },
                    { name: "Spin", role: 3, roleText: "Recovery", tss: 0 },
                    { name: "Long", role: 1, roleText: "Key" },
                    { name: "Plain", role: 2, roleText: "", typeName: "" }]),
                week(2, 50, [])])
            const rows = shown(view, "sessionRow")
            compare(rows.length, 4)
            compare(rows.map(r => r.height), [64, 56, 56, 56])
            compare(shown(rows[0], "sessionNote")[0].text, "Go — hard--then easy")
            compare(shown(rows[1], "sessionNote").length, 0)
            compare(rows.map(r => shown(r, "sessionTss")[0].text), ["48", "–", "–", "–"])
            compare(shown(rows[3], "sessionType")[0].text, "–")
            compare(rows.map(r => shown(r, "sessionLine").length), [0, 1, 1, 1])
            compare(rows.map(r => shown(r, "roleTag").length), [1, 1, 1, 0])
            const tints = rows.slice(0, 3).map(r => shown(r, "roleTag")[0].tint)
            verify(Qt.colorEqual(tints[0], "#ae3ec9"))
            verify(Qt.colorEqual(tints[1], "#4299e1"))
            verify(Qt.colorEqual(tints[2], "#f76707"))
            // The second week shows its header alone.
            compare(shown(view, "weekCard").length, 2)
        }

        function test_websiteGlobeOpensThePlanPage() {
            const view = openView(1200, samplePlan({ websiteUrl: "https://velomira.test/p/7" }))
            mouseClick(shown(view, "websiteButton")[0])
            compare(backend.calls, ["url:https://velomira.test/p/7"])
            backend.plan = samplePlan()
            compare(shown(view, "websiteButton").length, 0)
        }

        function test_escapeAndBackLinkClose() {
            const view = openView(1200)
            view.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            mouseClick(shown(view, "backLink")[0])
            compare(backend.calls, ["close", "close"])
        }
    }

    Component { id: signalSpyComponent; SignalSpy {} }
}

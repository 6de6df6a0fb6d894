import QtQuick
import QtTest
import velomira

// When the challenge view keeps or starts over its pages and order.
Item {
    id: top
    width: 1200
    height: 900

    QtObject {
        id: backend
        property var challenge: ({})
        property var rides: []
        property var fastest: ({ entries: [] })
        property var distance: ({ entries: [] })
        property bool detailLoading: false
        property bool detailFailed: false
        property int retries: 0
        function closeChallenge() {}
        function retryChallenge() { ++retries }
    }

    Component { id: viewComponent; ChallengeView {} }


    function rides(n) {
        const list = []
        for (let i = 1; i <= n; ++i)
            list.push({ rideID: i, sortOrder: i, rideName: "R" + i, distanceKm: i % 3, completed: false, inCatalogue: true })
        return list
    }

    TestCase {
        name: "ChallengeViewState"
        when: windowShown

        function init() {
            backend.challenge = ({})
            backend.rides = []
            backend.fastest = ({ entries: [] })
            backend.distance = ({ entries: [] })
            backend.detailFailed = false
            backend.retries = 0
        }

        // A challenge that could not be loaded offers to ask again, and only then.
        function test_aFailedChallengeOffersTryAgain() {
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1200, height: 800 })
            const retry = findChild(view, "challengeRetry")
            verify(!retry.visible)
            backend.detailFailed = true
            verify(retry.visible)
            waitForItemPolished(view)
            mouseClick(retry)
            compare(backend.retries, 1)
        }

        function test_reloadKeepsAnotherChallengeResets() {
            backend.challenge = { challengeID: 7, name: "A", status: "live" }
            backend.rides = rides(40)
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1200, height: 800 })
            compare(view.shownChallengeId, 7)
            view.sortBy("distanceKm")
            view.sortBy("distanceKm")
            view.ridesPage = 3
            view.boardPage = 2

            // The same challenge reloaded in place, now shorter: the page asked for stays, the shown one is clamped.
            backend.challenge = { challengeID: 7, name: "A", status: "live" }
            backend.rides = rides(12)
            compare(view.ridesPage, 3)
            compare(view.ridesPageShown, 1)
            compare(view.sortKey, "distanceKm")
            compare(view.sortDesc, true)
            backend.rides = rides(40)
            compare(view.ridesPageShown, 3)

            // Closing empties the challenge: reopening the same one starts over.
            backend.challenge = ({})
            compare(view.shownChallengeId, 0)
            compare(view.ridesPage, 0)
            compare(view.boardPage, 0)
            compare(view.sortKey, "sortOrder")
            compare(view.sortDesc, false)
            view.ridesPage = 2
            backend.challenge = { challengeID: 7, name: "A", status: "live" }
            compare(view.ridesPage, 0)
        }

        function test_mapWithoutIdCountsAsNone_data() {
            return [{ tag: "missing", map: { name: "x" } }, { tag: "zero", map: { challengeID: 0, name: "x" } }]
        }
        function test_mapWithoutIdCountsAsNone(data) {
            backend.challenge = { challengeID: 3, name: "B" }
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1200, height: 800 })
            view.ridesPage = 4
            backend.challenge = data.map
            compare(view.shownChallengeId, 0)
            compare(view.ridesPage, 0)
            verify(view.hasChallenge)
        }

        function test_tabKeepsAcrossChallengesAndResetsItsPage() {
            backend.challenge = { challengeID: 1, name: "A" }
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1200, height: 800 })
            view.boardTab = 1
            view.boardPage = 2
            view.boardTab = 0
            compare(view.boardPage, 0)
            view.boardTab = 1
            backend.challenge = { challengeID: 2, name: "B" }
            compare(view.boardTab, 1)
        }

        // The challenge's counted texts at 0, 1, 2 and 5: the days, the rides
        // and the riders, each count kept on one line with its word.
        function test_countedTexts_data() {
            return [0, 1, 2, 5].map(n => ({ tag: "counting " + n, n: n }))
        }
        function test_countedTexts(data) {
            const n = data.n
            const word = (one, many) => n + "\u00a0" + (n === 1 ? one : many)
            backend.challenge = { challengeID: 9, name: "Alpine Week", status: "live", dateRangeText: "1 Dec \u2013 31 Dec",
                                  daysLeft: n, totalRides: n, doneRides: 0 }
            backend.fastest = { riders: n, entries: [] }
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1200, height: 800 })
            compare(findChild(view, "challengeDates").text, "1 Dec \u2013 31 Dec  \u00b7  " + word("day left", "days left"))
            compare(findChild(view, "challengeTotalRides").text, "of " + word("ride", "rides"))
            compare(findChild(view, "challengeToGo").text.split("  \u00b7  ")[0], n + " to go in " + word("day", "days"))
            compare(findChild(view, "boardRiders").text, word("rider", "riders"))
            compare(findChild(view, "boardPager").ofText, n > 0 ? "top 0 \u00b7 " + word("rider", "riders") : "")
        }

        function titlesIn(item, found) {
            if (item.objectName === "tableTitle")
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                titlesIn(item.children[i], found)
            return found
        }

        function test_tableTitlesAreWhole_data() {
            return [{ tag: "wide", width: 1400 }, { tag: "medium", width: 1100 }, { tag: "narrow", width: 800 }]
        }
        function test_tableTitlesAreWhole(data) {
            backend.challenge = { challengeID: 7, name: "A", status: "live" }
            backend.rides = rides(5)
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: data.width, height: 800 })
            const titles = titlesIn(view, [])
            compare(titles.map(t => t.text).sort(), ["Challenge Leaderboard", "Challenge Rides"])
            for (const title of titles) {
                tryVerify(() => title.width > 0)
                verify(!title.truncated, title.text + " elided at " + title.width)
            }
        }

        function liveChallenge() {
            return { challengeID: 901, name: "Alpine Week", status: "live", totalRides: 12, doneRides: 4, progress: 0.33,
                     daysLeft: 9, dateRangeText: "1 Dec \u2013 31 Dec 2026", totalDistanceText: "310 km" }
        }
        function board() {
            const entries = []
            for (let i = 1; i <= 12; ++i)
                entries.push({ rank: i, name: "Rider " + i, rides: i, timeText: "1:00:00", distanceText: "20 km",
                               elevationText: "300 m", percent: 10 * i, isYou: i === 4, key: "e:" + i })
            return { riders: 12, entries: entries }
        }
        function showChallenge() {
            backend.challenge = liveChallenge()
            backend.rides = rides(12)
            backend.fastest = board()
            backend.distance = board()
            backend.detailLoading = false
        }
        // What the back-end does when a challenge is opened anew: everything shown goes at once.
        function resetChallenge() {
            backend.challenge = ({})
            backend.rides = []
            backend.fastest = ({})
            backend.distance = ({})
            backend.detailLoading = true
        }

        // The open challenge opened anew in the same turn as the window is given a new width, in
        // either order, across the width at which the progress panel moves under the challenge.
        // The window's new size comes with its resize event in a later turn of the event loop:
        // after the rows the reset dropped are gone and the answer has brought new ones, before
        // the view lays itself out again.
        function test_resetAndNewWidthInOneTurn_data() {
            return [{ tag: "reset, then a new width", resetFirst: true },
                    { tag: "a new width, then reset", resetFirst: false }]
        }
        function test_resetAndNewWidthInOneTurn(data) {
            showChallenge()
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1280, height: 800 })
            waitForRendering(view)
            const grid = findChild(view, "heroGrid")
            for (let i = 0; i < 50; ++i) {
                const asked = i % 2 === 0 ? 860 : 1280
                if (data.resetFirst)
                    resetChallenge()
                const resizeEvent = function () { view.width = asked }
                if (!data.resetFirst)
                    resetChallenge()
                wait(0)
                showChallenge()
                resizeEvent()
                waitForRendering(view)
                verify(view.hasChallenge)
                compare(grid.columns, asked === 860 ? 1 : 2)
            }
        }

        function test_pillsShareOneWidth() {
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1200, height: 800 })
            verify(view.pillWidth > 20)
            compare(view.pillWidth, Math.ceil(view.pillWidth))
            compare(view.diffColWidth, view.pillWidth + 4)
        }
    }
}

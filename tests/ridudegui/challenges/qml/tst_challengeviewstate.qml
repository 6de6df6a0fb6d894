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

        function test_pillsShareOneWidth() {
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: 1200, height: 800 })
            verify(view.pillWidth > 20)
            compare(view.pillWidth, Math.ceil(view.pillWidth))
            compare(view.diffColWidth, view.pillWidth + 4)
        }
    }
}

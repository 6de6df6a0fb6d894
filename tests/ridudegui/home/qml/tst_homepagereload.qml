import QtQuick
import QtTest
import velomira
import "../../Positioned.js" as Positioned

// Home reloads its rows while the window changes width: every list of the
// feed emptied, a turn of the event loop, then new rows and a new width
// before the page lays itself out again, in either order. The window's new
// size comes with its resize event in a later turn than the reload that
// emptied the rows; the rows then stand where the page shows them.
Item {
    id: top
    width: 1500
    height: 1000

    component FakeHome: QtObject {
        property bool loaded: true
        property bool loading: false
        property bool failed: false
        property bool signedIn: true
        property bool articleOpen: false
        property var recentRides: []
        property var challenges: []
        property var posts: []
        property var scheduledRides: []
        property var topRatedNotDone: []
        property var heroRide: ({})
        property var level: ({})
        property var explorer: ({})
        property int scheduledCount: 0
        property string riderName: "Anna"
        function openRide(id) { return true }
        function openPost(p) {}
        function refresh() {}
        function setActive(a) {}
    }

    Component { id: homeComponent; FakeHome {} }
    Component { id: pageComponent; HomePage {} }

    function rides(n, k) {
        const list = []
        for (let i = 1; i <= n; ++i)
            list.push({ rideID: 100 * k + i, rideName: "Ride " + i, imageUrl: "", difficultyText: "Hard",
                        difficultyColor: "#ff9900", distanceText: (10 + i) + " km", dateText: "1 Dec 2026",
                        durationText: "45:03" })
        return list
    }
    function posts(n) {
        const list = []
        for (let i = 1; i <= n; ++i)
            list.push({ title: "Post " + i, imageUrl: "", url: "https://example.invalid/" + i, text: "t" })
        return list
    }
    function challenges(n) {
        const list = []
        for (let i = 1; i <= n; ++i)
            list.push({ challengeID: 30 + i, name: "Challenge " + i, daysLeft: i, totalRides: 5, doneRides: 2 })
        return list
    }
    // A feed of `k`'s own counts, the hero with one to four facts.
    function fill(home, k) {
        const facts = ["distanceText", "elevationText", "etaText", "ratingText"]
        const hero = { rideID: 9000 + k, rideName: "Stelvio", imageUrl: "" }
        for (let i = 0; i <= k % 4; ++i)
            hero[facts[i]] = "x" + i
        home.heroRide = hero
        home.scheduledRides = rides(2 + k % 5, k)
        home.scheduledCount = home.scheduledRides.length
        home.topRatedNotDone = rides(3 + k % 4, k + 1)
        home.posts = posts(1 + k % 4)
        home.recentRides = rides(1 + k % 3, k + 2)
        home.challenges = challenges(1 + k % 2)
    }
    // What a reload does first: every list goes at once.
    function drop(home) {
        home.heroRide = ({})
        home.scheduledRides = []
        home.topRatedNotDone = []
        home.posts = []
        home.recentRides = []
        home.challenges = []
    }

    TestCase {
        name: "HomePageReload"
        when: windowShown

        function faults(page) {
            const found = []
            const check = function (name, fault) { if (fault !== "") found.push(name + ": " + fault) }
            check("postGrid", Positioned.gridFault(findChild(page, "postGrid"), page.posts.length, page.wide ? 3 : 2, 20))
            check("upNextGrid", Positioned.gridFault(findChild(page, "upNextGrid"), page.upNext.length, page.cardColumns, 20))
            check("topRatedGrid", Positioned.gridFault(findChild(page, "topRatedGrid"), page.topRatedCards.length,
                                                       page.cardColumns, 20))
            check("challengeRows", Positioned.columnFault(findChild(page, "challengeRows"), page.challenges.length, 10))
            check("recentRows", Positioned.columnFault(findChild(page, "recentRows"), page.recentRides.length, 10))
            const facts = Positioned.rowsOf(findChild(page, "heroFacts")).length
            if (facts !== HomeTexts.heroFacts(page.heroRide).length)
                found.push("heroFacts: " + facts + " facts shown")
            return found.join("; ")
        }

        // The widths go across the one at which Home changes its columns.
        function test_reloadAndNewWidthInOneTurn_data() {
            return [{ tag: "rows dropped, a turn, a new width, new rows", order: "width first" },
                    { tag: "rows dropped, a turn, new rows, a new width", order: "rows first" },
                    { tag: "a new width alone", order: "width only" },
                    { tag: "rows dropped, a turn, new rows", order: "rows only" },
                    { tag: "two widths across the step, a turn between", order: "drag" }]
        }
        function test_reloadAndNewWidthInOneTurn(data) {
            const home = createTemporaryObject(homeComponent, top)
            fill(home, 0)
            const page = createTemporaryObject(pageComponent, top, { home: home, width: 1400, height: 900, active: true })
            verify(page)
            waitForRendering(page)
            compare(faults(page), "")
            for (let i = 1; i <= 50; ++i) {
                const width = i % 2 === 0 ? 1400 : 900
                if (data.order === "width only") {
                    page.width = width
                } else if (data.order === "drag") {
                    page.width = i % 2 === 0 ? 1050 : 1150
                    wait(0)
                    page.width = i % 2 === 0 ? 1040 : 1160
                } else {
                    drop(home)
                    wait(0)
                    if (data.order === "width first")
                        page.width = width
                    fill(home, i)
                    if (data.order === "rows first")
                        page.width = width
                }
                waitForRendering(page)
                compare(faults(page), "", "turn " + i)
            }
        }
    }
}

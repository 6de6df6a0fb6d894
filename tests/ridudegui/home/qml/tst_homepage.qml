import QtQuick
import QtTest
import velomira
import "../../FocusStops.js" as FocusStops

// The Home page's frame, sections and pictures over a stand-in back-end.
Item {
    id: top
    width: 1600
    height: 1200

    component FakeHome: QtObject {
        property bool failed: false
        property bool loaded: false
        property bool loading: false
        property bool signedIn: true
        property int signIns: 0
        property bool articleOpen: false
        property bool articleFailed: false
        property int articleRetries: 0
        function retryArticle() { ++articleRetries }
        property var challenges: []
        property var recentRides: []
        property var posts: []
        property var scheduledRides: []
        property var topRatedNotDone: []
        property var heroRide: ({})
        property var level: ({})
        property var explorer: ({})
        property int scheduledCount: 0
        property string riderName: "Anna"
        property int activeCalls: 0
        property var lastActive
        function setActive(a) { activeCalls++; lastActive = a }
        function refresh() {}
        function requestSignIn() { ++signIns }
        function openRide(id) { return true }
    }

    Component { id: homeComponent; FakeHome {} }
    Component { id: pageComponent; HomePage {} }
    Component { id: imageComponent; HomeImage {} }

    function ride(id) { return { rideID: id, rideName: "Ride " + id, imageUrl: "" } }
    function rides(ids) { return ids.map(ride) }

    TestCase {
        name: "HomePage"
        when: windowShown

        // A binding loop on Home is logged at every start of the program.
        function init() { failOnWarning(/Binding loop/) }

        function makePage(homeProps, pageWidth) {
            const home = createTemporaryObject(homeComponent, top, homeProps)
            const page = createTemporaryObject(pageComponent, top, { home: home, width: pageWidth || 1600, height: 1200 })
            verify(page)
            return page
        }
        function shown(page, name) {
            const item = findChild(page, name)
            verify(item, name)
            return item.visible
        }

        // A failed feed hides the feed's cards instead of claiming the rider has none.
        function test_failedFeedClaimsNothing_data() {
            return [
                { tag: "failed before any load", failed: true, loaded: false, notice: true, welcome: false },
                { tag: "loaded, no rides yet", failed: false, loaded: true, notice: false, welcome: true },
                { tag: "still loading", failed: false, loaded: false, notice: false, welcome: false },
                { tag: "failed while offline", failed: true, loaded: false, offline: true, notice: true, welcome: false },
                { tag: "signed out", failed: false, loaded: false, signedOut: true, notice: false, welcome: false },
            ]
        }
        function test_failedFeedClaimsNothing(data) {
            const page = makePage({ failed: data.failed, loaded: data.loaded, signedIn: !data.signedOut })
            page.offline = !!data.offline
            compare(shown(page, "signInRow"), !!data.signedOut)
            if (data.signedOut) {
                waitForItemPolished(page)
                mouseClick(findChild(page, "homeSignInButton"))
                compare(page.home.signIns, 1)
            }
            compare(shown(page, "challengesCard"), false)
            compare(shown(page, "recentRidesCard"), false)
            compare(shown(page, "whatsNew"), false)
            compare(shown(page, "loadFailure"), data.notice)
            compare(shown(page, "welcomeCard"), data.welcome)
            if (data.notice)
                compare(findChild(page, "loadFailureText").text, data.offline
                        ? "You're offline. Your Home screen loads once you're connected; your downloaded rides are under Rides."
                        : "Your Home screen couldn't be loaded. Your rides are still one click away under Rides.")
        }

        // In a 1280x720 window Home is taller than its room: each stop Tab
        // reaches (every button, tile and link a pointer reaches) scrolls into
        // sight with the module's ring, down to the last card and back up.
        function test_tabScrollsToEachStop() {
            const feed = {
                loaded: true,
                heroRide: { rideID: 103, rideName: "Stelvio", distanceText: "21.5 km", imageUrl: "" },
                recentRides: [1, 2, 3].map(id => ({ rideID: id, rideName: "Ride " + id, dateText: "1 Dec 2026",
                                                    durationText: "45:03", distanceText: "20 km", imageUrl: "" })),
                challenges: [{ challengeID: 31, name: "Alpine Week", daysLeft: 3, totalRides: 5, doneRides: 2 }],
                topRatedNotDone: rides([105, 106, 107]),
                scheduledRides: rides([108, 109]),
                scheduledCount: 2,
            }
            const page = makePage(feed, 1196)
            page.height = 720
            const scroll = findChild(page, "homeScroll")
            const flick = scroll.contentItem
            // The cards stand in place once the page is drawn.
            waitForRendering(page)
            verify(flick.contentHeight > flick.height + 400,
                   "a page of " + flick.contentHeight + " in " + flick.height + " needs no scrolling")
            page.forceActiveFocus()
            const window = top.Window.window
            const seen = []
            let lowest = 0
            for (let i = 0; i < 60; ++i) {
                keyClick(Qt.Key_Tab)
                const item = window.activeFocusItem
                if (seen.indexOf(item) >= 0)
                    break
                seen.push(item)
                const y = item.mapToItem(flick, 0, 0).y
                const name = item.objectName || item.text || item.Accessible.name
                verify(y >= 0 && y + item.height <= flick.height,
                       "stop " + seen.length + " (" + name + ") out of sight at " + y)
                waitForRendering(page)
                compare(FocusStops.ringFault(item, page.color, grabImage(top), top), "", "stop " + seen.length + " (" + name + ")")
                lowest = Math.max(lowest, flick.contentY)
            }
            verify(seen.length >= 8, seen.length + " stops")
            verify(lowest > flick.height, "Tab never reached the lower cards")
            keyClick(Qt.Key_Backtab)
            const item = window.activeFocusItem
            const y = item.mapToItem(flick, 0, 0).y
            verify(y >= 0 && y + item.height <= flick.height, "Backtab's stop out of sight at " + y)
        }

        // A post that could not be loaded offers to ask again.
        function test_aFailedPostOffersTryAgain() {
            const page = makePage({ articleOpen: true, articleFailed: true })
            const retry = findChild(page, "articleRetry")
            verify(retry.visible)
            waitForItemPolished(page)
            mouseClick(retry)
            compare(page.home.articleRetries, 1)
            page.home.articleFailed = false
            verify(!retry.visible)
        }

        // Breakpoints are measured on the content column, not the window.
        function test_contentColumn_data() {
            return [
                { tag: "1100 px column", page: 1164, column: 1100, x: 32, wide: true, columns: 4 },
                { tag: "1099 px column", page: 1163, column: 1099, x: 32, wide: false, columns: 2 },
                { tag: "very wide", page: 2560, column: 1400, x: 580, wide: true, columns: 4 },
                { tag: "small window", page: 1000, column: 936, x: 32, wide: false, columns: 2 },
            ]
        }
        function test_contentColumn(data) {
            const page = makePage({}, data.page)
            const content = findChild(page, "homeContent")
            tryCompare(content, "width", data.column)
            compare(content.x, data.x)
            compare(page.wide, data.wide)
            compare(page.cardColumns, data.columns)
        }

        // The hero's ride never repeats as a tile; a row holds at most cardColumns.
        function test_withoutHero_data() {
            return [
                { tag: "hero first scheduled, wide", hero: 103, page: 1600, ids: [103, 101, 104, 108, 109, 110], expected: [101, 104, 108, 109] },
                { tag: "hero first scheduled, narrow", hero: 103, page: 1000, ids: [103, 101, 104, 108], expected: [101, 104] },
                { tag: "no hero", hero: -1, page: 1000, ids: [103, 101, 104], expected: [103, 101] },
                { tag: "hero alone", hero: 103, page: 1600, ids: [103], expected: [] },
            ]
        }
        function test_withoutHero(data) {
            const page = makePage({ heroRide: data.hero > 0 ? ride(data.hero) : ({}), scheduledRides: rides(data.ids) }, data.page)
            compare(page.upNext.map(function (r) { return r.rideID }), data.expected)
            compare(shown(page, "upNext"), data.expected.length > 0)
            compare(shown(page, "hero"), data.hero > 0)
            compare(shown(page, "plainGreeting"), data.hero <= 0)
        }

        function test_heroHeight_data() {
            return [
                { tag: "1000 px", column: 1000, height: 340 },
                { tag: "1200 px", column: 1200, height: 384 },
                { tag: "1400 px", column: 1400, height: 440 },
            ]
        }
        function test_heroHeight(data) {
            const page = makePage({ heroRide: ride(7) }, data.column + 64)
            const hero = findChild(page, "hero")
            tryCompare(hero, "height", data.height)
            compare(hero.width, data.column)
            compare(findChild(page, "heroRideColumn").width, Math.min(0.72 * data.column, 900))
        }

        function test_scheduledLink_data() {
            return [
                { tag: "one scheduled", count: 1, visible: false, text: "" },
                { tag: "two scheduled", count: 2, visible: true, text: "All 2\u00a0scheduled rides  \u2192" },
                { tag: "five scheduled", count: 5, visible: true, text: "All 5\u00a0scheduled rides  \u2192" },
            ]
        }
        function test_scheduledLink(data) {
            const page = makePage({ scheduledRides: rides([1, 2]), scheduledCount: data.count })
            const link = findChild(page, "allScheduledButton")
            compare(link.visible, data.visible)
            if (data.visible)
                compare(link.text, data.text)
            compare(findChild(page, "allTopRatedButton").visible, false)
        }

        // A challenge's rides and days counted at 0, 1, 2 and 5, each count
        // kept on one line with its word.
        function test_challengeCounts_data() {
            return [0, 1, 2, 5].map(n => ({
                tag: n + " rides and days", n: n,
                rides: "0 of " + n + "\u00a0" + (n === 1 ? "ride" : "rides"),
                days: n + "\u00a0" + (n === 1 ? "day left" : "days left"),
            }))
        }
        function test_challengeCounts(data) {
            const page = makePage({ loaded: true, challenges: [{ challengeID: 31, name: "Alpine Week", daysLeft: data.n,
                                                                 totalRides: data.n, doneRides: 0 }] })
            compare(findChild(page, "challengeRides").text, data.rides)
            compare(findChild(page, "challengeDaysLeft").text, data.days)
        }

        // Tiles share the grid's columns; a short last row keeps the others' width.
        function test_postGrid_data() {
            return [
                { tag: "four posts wide", page: 1600, posts: 4, columns: 3 },
                { tag: "three posts narrow", page: 1000, posts: 3, columns: 2 },
                { tag: "one post", page: 1600, posts: 1, columns: 1 },
            ]
        }
        function test_postGrid(data) {
            var list = []
            for (var i = 0; i < data.posts; ++i)
                list.push({ title: "Post " + i, subtitle: i === 0 ? "Short" : "A subtitle long enough to need both of its lines on a tile of this grid and then some more words to be cut", slug: "p" + i })
            const page = makePage({ posts: list }, data.page)
            const grid = findChild(page, "postGrid")
            waitForRendering(grid)
            const content = findChild(page, "homeContent")
            const expected = (content.width - (data.columns - 1) * 20) / data.columns
            var tiles = []
            for (var c = 0; c < grid.children.length; ++c)
                if (grid.children[c].modelData !== undefined)
                    tiles.push(grid.children[c])
            compare(tiles.length, data.posts)
            for (var t = 0; t < tiles.length; ++t) {
                fuzzyCompare(tiles[t].width, expected, 1)
                // Every tile is as tall as the first, whatever its subtitle.
                compare(tiles[t].height, tiles[0].height)
            }
        }

        function test_activationAtCreation_data() {
            return [ { tag: "not on screen", active: false }, { tag: "start page", active: true } ]
        }
        function test_activationAtCreation(data) {
            const home = createTemporaryObject(homeComponent, top)
            createTemporaryObject(pageComponent, top, { home: home, active: data.active })
            compare(home.activeCalls, 1)
            compare(home.lastActive, data.active)
        }
    }

    TestCase {
        name: "HomeImage"
        when: windowShown

        function test_providerSource_data() {
            return [
                { tag: "empty", url: "", fullSize: false, expected: "" },
                { tag: "empty full size", url: "", fullSize: true, expected: "" },
                { tag: "cached, one segment", url: "https://img.example/a/b.jpg?w=1&h=2:3", fullSize: false,
                  expected: "image://rides/https%3A%2F%2Fimg.example%2Fa%2Fb.jpg%3Fw%3D1%26h%3D2%3A3" },
                { tag: "full size", url: "https://img.example/a.jpg", fullSize: true, expected: "https://img.example/a.jpg" },
            ]
        }
        function test_providerSource(data) {
            const image = createTemporaryObject(imageComponent, top, { url: data.url, fullSize: data.fullSize, width: 300, height: 200 })
            compare(image.providerSource(), data.expected)
            compare(String(image.pictureSource), data.expected)
            compare(decodeURIComponent(image.providerSource().replace("image://rides/", "")), data.fullSize ? data.expected.replace("image://rides/", "") : data.url)
        }

        // Full-size pictures are asked for in three size steps, and not before layout.
        function test_fullSizeSteps_data() {
            return [
                { tag: "300 x 200", w: 300, h: 200, rw: 1024, rh: 512, source: true },
                { tag: "320 wide stays", w: 320, h: 200, rw: 1024, rh: 512, source: true },
                { tag: "520 wide steps up", w: 520, h: 200, rw: 2048, rh: 512, source: true },
                { tag: "1200 x 675", w: 1200, h: 675, rw: 2048, rh: 2048, source: true },
                { tag: "no width", w: 0, h: 200, rw: 0, rh: 0, source: false },
            ]
        }
        function test_fullSizeSteps(data) {
            const image = createTemporaryObject(imageComponent, top, { url: "https://img.example/a.jpg", fullSize: true, width: data.w, height: data.h })
            compare(image.requestedSize.width, data.rw)
            compare(image.requestedSize.height, data.rh)
            compare(String(image.pictureSource) !== "", data.source)
        }

        function test_placeholderAndCorners() {
            const square = createTemporaryObject(imageComponent, top, { width: 100, height: 60 })
            compare(square.radius, 4)
            compare(Qt.colorEqual(square.color, Qt.rgba(0.5, 0.5, 0.5, 0.15)), true)
            compare(square.layer.enabled, false)
            const rounded = createTemporaryObject(imageComponent, top, { width: 100, height: 60, cornerRadius: 16 })
            compare(rounded.radius, 16)
        }
    }
}

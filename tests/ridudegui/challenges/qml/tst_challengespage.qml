import QtQuick
import QtTest
import velomira

// The Challenges list as a rider reads it: each card's status, caption,
// figure and bar; the columns by width; cards of a row as high as each other;
// the page's states; the module's font.
Item {
    id: top
    width: 1400
    height: 1200

    QtObject {
        id: backend
        property bool loading: false
        property bool loaded: true
        property bool failed: false
        property bool signedIn: true
        property int signIns: 0
        property var live: []
        property var upcoming: []
        property var past: []
        property bool detailOpen: false
        property var challenge: ({})
        property var rides: []
        property var fastest: ({ entries: [] })
        property var distance: ({ entries: [] })
        property bool detailLoading: false
        property bool detailFailed: false
        property var activeCalls: []
        property var opened: []
        property int refreshes: 0
        function setActive(a) { activeCalls = activeCalls.concat([a]) }
        function refresh() { ++refreshes }
        function requestSignIn() { ++signIns }
        function openChallenge(id) { opened = opened.concat([id]) }
        function closeChallenge() {}
    }

    Component { id: pageComponent; ChallengesPage {} }

    function row(fields) {
        return Object.assign({ challengeID: 1, name: "A challenge", description: "", status: "live", imageUrl: "",
                               dateRangeText: "1 Dec \u2013 31 Dec 2026", daysLeft: -1, startText: "", totalRides: -1,
                               doneRides: -1, progress: 0, elapsed: 0, hasBadge: false }, fields)
    }

    function visibleText(item) {
        return item && item.visible ? item.text : ""
    }

    TestCase {
        name: "ChallengesPage"
        when: windowShown

        function init() {
            backend.loading = false
            backend.loaded = true
            backend.failed = false
            backend.signedIn = true
            backend.signIns = 0
            backend.live = []
            backend.upcoming = []
            backend.past = []
            backend.activeCalls = []
            backend.opened = []
            backend.refreshes = 0
        }

        function makePage(width) {
            const page = createTemporaryObject(pageComponent, top, { backend: backend, width: width || 1400, height: 1200 })
            verify(page)
            // The grids lay their cards out on the next polish.
            waitForRendering(page)
            return page
        }

        function gridOf(page, list) {
            return findChild(page, list === "past" ? "pastGrid" : list === "upcoming" ? "upcomingGrid" : "currentGrid")
        }

        function cardsOf(page, list) {
            const grid = gridOf(page, list)
            const cards = []
            for (let i = 0; i < grid.children.length; ++i)
                if (grid.children[i].m !== undefined)
                    cards.push(grid.children[i])
            return cards
        }

        function test_card_data() {
            const green = "#2fb344", blue = "#206bc4", grey = "#adb5bd"
            return [
                { tag: "live without rides of its own", list: "live", fields: { totalRides: -1, elapsed: 0.425 },
                  pill: "● LIVE NOW", caption: "Challenge period elapsed", figure: "43%", bar: 0.425, colour: green },
                { tag: "live with zero rides", list: "live", fields: { totalRides: 0, elapsed: 0.5, progress: 0.9 },
                  pill: "● LIVE NOW", caption: "Challenge period elapsed", figure: "50%", bar: 0.5, colour: green },
                { tag: "live, none of 42 done", list: "live", fields: { totalRides: 42, doneRides: 0, progress: 0, elapsed: 0.7 },
                  pill: "● LIVE NOW", caption: "Your progress", figure: "0 / 42\u00a0rides", bar: 0, colour: green },
                { tag: "live, none of 1 done", list: "live", fields: { totalRides: 1, doneRides: 0, progress: 0, elapsed: 0.7 },
                  pill: "● LIVE NOW", caption: "Your progress", figure: "0 / 1\u00a0ride", bar: 0, colour: green },
                { tag: "live, 1 of 2 done", list: "live", fields: { totalRides: 2, doneRides: 1, progress: 0.5, elapsed: 0.7 },
                  pill: "● LIVE NOW", caption: "Your progress", figure: "1 / 2\u00a0rides", bar: 0.5, colour: green },
                { tag: "live, 3 of 5 done", list: "live", fields: { totalRides: 5, doneRides: 3, progress: 0.6, elapsed: 0.7 },
                  pill: "● LIVE NOW", caption: "Your progress", figure: "3 / 5\u00a0rides", bar: 0.6, colour: green },
                { tag: "live with a badge", list: "live", fields: { totalRides: 4, doneRides: 4, progress: 1, hasBadge: true },
                  pill: "● LIVE NOW", caption: "Your progress", figure: "", badge: true, bar: 1, colour: green },
                { tag: "upcoming", list: "upcoming", fields: { status: "upcoming", startText: "1 Jan 2027", totalRides: 3, daysLeft: 5 },
                  pill: "Upcoming", caption: "Starts 1 Jan 2027", figure: "", bar: 0, colour: blue },
                { tag: "past", list: "past", fields: { status: "past", elapsed: 1, daysLeft: 3 },
                  pill: "Past", caption: "Ended", figure: "", bar: 1, colour: grey },
                { tag: "unknown status reads as past", list: "past", fields: { status: "ended", elapsed: 1, totalRides: 5, doneRides: 2 },
                  pill: "Past", caption: "Ended", figure: "", bar: 1, colour: grey },
            ]
        }
        function test_card(data) {
            backend[data.list] = [row(data.fields)]
            const page = makePage()
            const card = cardsOf(page, data.list)[0]
            verify(card)
            compare(findChild(card, "statusPill").text, data.pill)
            compare(findChild(card, "cardCaption").text, data.caption)
            compare(visibleText(findChild(card, "cardFigure")), data.figure)
            compare(findChild(card, "badgePill").visible, !!data.badge)
            const bar = findChild(card, "cardBar")
            compare(bar.progress, data.bar)
            verify(Qt.colorEqual(bar.fillColor, data.colour), String(bar.fillColor))
            // Days left only after a live card's dates.
            const dates = findChild(card, "cardDates").text
            compare(dates.indexOf("left") >= 0, data.list === "live" && data.fields.daysLeft >= 0)
        }

        function test_daysLeft_data() {
            return [
                { tag: "one", days: 1, text: "1 Dec \u2013 31 Dec 2026  ·  1\u00a0day left" },
                { tag: "two", days: 2, text: "1 Dec \u2013 31 Dec 2026  ·  2\u00a0days left" },
                { tag: "five", days: 5, text: "1 Dec \u2013 31 Dec 2026  ·  5\u00a0days left" },
                { tag: "none left", days: 0, text: "1 Dec \u2013 31 Dec 2026  ·  0\u00a0days left" },
                { tag: "unknown", days: -1, text: "1 Dec \u2013 31 Dec 2026" },
            ]
        }
        function test_daysLeft(data) {
            backend.live = [row({ daysLeft: data.days })]
            const page = makePage()
            compare(findChild(cardsOf(page, "live")[0], "cardDates").text, data.text)
        }

        // The content column is the page less 32 px a side (the scroll bar takes none here: it overlays).
        function test_columnsByWidth_data() {
            return [
                { tag: "1000 wide: four", content: 1000, columns: 4, cardWidth: 236.5 },
                { tag: "999 wide: three", content: 999, columns: 3, cardWidth: 321 },
                { tag: "700 wide: three", content: 700, columns: 3, cardWidth: (700 - 36) / 3 },
                { tag: "699 wide: two", content: 699, columns: 2, cardWidth: 340.5 },
            ]
        }
        function test_columnsByWidth(data) {
            backend.live = [row({ challengeID: 1 }), row({ challengeID: 2 }), row({ challengeID: 3 }),
                            row({ challengeID: 4 }), row({ challengeID: 5 })]
            backend.past = [row({ challengeID: 6, status: "past" })]
            const page = makePage(data.content + 64)
            const scroll = findChild(page, "challengesScroll")
            compare(scroll.availableWidth, data.content + 64)
            const live = cardsOf(page, "live")
            tryCompare(gridOf(page, "live"), "columns", data.columns)
            for (const card of live)
                fuzzyCompare(card.width, data.cardWidth, 0.01)
            // The row's last card stands at the content's right edge; the next row starts under the first.
            fuzzyCompare(live[data.columns - 1].x + live[data.columns - 1].width, data.content, 0.01)
            compare(live[data.columns].x, 0)
            verify(live[data.columns].y > live[0].y + live[0].height)
            // A lone card keeps the card width.
            fuzzyCompare(cardsOf(page, "past")[0].width, data.cardWidth, 0.01)
        }

        function test_cardsOfOneRowAreLevel() {
            backend.live = [
                row({ challengeID: 1, name: "Short", totalRides: 3, doneRides: 1 }),
                row({ challengeID: 2, name: "A much longer name that wraps onto a second line and stops there with an ellipsis",
                      description: "A description long enough to fill three lines of the card and then some more words that are cut off at the end, "
                                   + "with a whole further sentence that no card of this width has room for." }),
                row({ challengeID: 3, name: "Badge", totalRides: 2, doneRides: 2, hasBadge: true, description: "One line." }),
            ]
            const page = makePage(1400)
            const cards = cardsOf(page, "live")
            tryVerify(() => cards[1].height > cards[0].implicitHeight)
            for (const name of ["cardDates", "cardBar", "viewChallenge"]) {
                const y0 = findChild(cards[0], name).mapToItem(page, 0, 0).y
                for (let i = 1; i < cards.length; ++i) {
                    compare(cards[i].height, cards[0].height)
                    compare(findChild(cards[i], name).mapToItem(page, 0, 0).y, y0, name)
                }
            }
            // The long name stops after two lines, the description after three.
            const name = findChild(cards[1], "cardName")
            verify(name.truncated)
            compare(name.lineCount, 2)
            verify(findChild(cards[1], "cardDescription").truncated)
            // An empty description takes no room.
            verify(!findChild(cards[0], "cardDescription").visible)
        }

        function test_states_data() {
            return [
                { tag: "before the first answer", loading: true, loaded: false, failed: false, rows: false,
                  busy: true, failure: false, empty: false },
                { tag: "first load failed", loading: false, loaded: false, failed: true, rows: false,
                  busy: false, failure: true, empty: false },
                { tag: "retry running after a failure", loading: true, loaded: false, failed: true, rows: false,
                  busy: true, failure: true, empty: false },
                { tag: "first load failed offline", loading: false, loaded: false, failed: true, rows: false,
                  busy: false, failure: true, empty: false, offline: true },
                { tag: "loaded, nothing in any list", loading: false, loaded: true, failed: false, rows: false,
                  busy: false, failure: false, empty: true },
                { tag: "nobody signed in", loading: false, loaded: false, failed: false, rows: false,
                  busy: false, failure: false, empty: false, signedOut: true },
                { tag: "loaded with challenges", loading: false, loaded: true, failed: false, rows: true,
                  busy: false, failure: false, empty: false },
            ]
        }
        function test_states(data) {
            backend.loading = data.loading
            backend.loaded = data.loaded
            backend.failed = data.failed
            backend.signedIn = !data.signedOut
            if (data.rows)
                backend.upcoming = [row({ status: "upcoming" })]
            const page = makePage()
            page.offline = !!data.offline
            compare(findChild(page, "challengesBusy").visible, data.busy)
            compare(findChild(page, "failureRow").visible, data.failure)
            if (data.failure)
                compare(findChild(page, "failureText").text, data.offline
                        ? "You're offline. Challenges load once you're connected." : "Challenges couldn't be loaded.")
            compare(findChild(page, "emptyLine").visible, data.empty)
            compare(findChild(page, "signInRow").visible, !!data.signedOut)
            if (data.signedOut) {
                waitForItemPolished(page)
                mouseClick(findChild(page, "signInButton"))
                compare(backend.signIns, 1)
            }
            compare(findChild(page, "upcomingBand").visible, data.rows)
            compare(findChild(page, "currentBand").visible, false)
            compare(findChild(page, "pastBand").visible, false)
            verify(findChild(page, "challengesSubtitle").visible)
        }

        function test_withoutBackendShowsNoState() {
            const page = createTemporaryObject(pageComponent, top, { width: 1200, height: 800 })
            for (const name of ["challengesBusy", "failureRow", "signInRow", "emptyLine", "currentBand", "upcomingBand",
                                "pastBand"])
                compare(findChild(page, name).visible, false, name)
        }

        function test_bands() {
            backend.live = [row({}), row({ challengeID: 2 })]
            backend.past = [row({ status: "past" })]
            const page = makePage()
            const current = findChild(page, "currentBand")
            const past = findChild(page, "pastBand")
            compare(findChild(current, "bandTitle").text, "CURRENT CHALLENGES")
            compare(findChild(current, "bandCount").text, "2")
            verify(Qt.colorEqual(findChild(current, "bandCount").color, "white"))
            verify(!findChild(current, "bandNote").visible)
            compare(findChild(past, "bandCount").text, "1")
            // The grey is deepened under its count too, which reads in white.
            verify(Qt.colorEqual(findChild(past, "bandCount").color, "white"))
            verify(Qt.colorEqual(findChild(past, "bandCount").background.color, ThemeColors.fillUnderText(page.colors.grey)))
            verify(findChild(past, "bandNote").visible)
            compare(findChild(past, "bandNote").text, "Ended in the last year")
        }

        function test_actions() {
            backend.live = [row({ challengeID: 42 })]
            backend.failed = true
            backend.loaded = false
            const page = makePage()
            // The back-end learns the page's first value, then every change.
            compare(backend.activeCalls[backend.activeCalls.length - 1], false)
            page.active = true
            compare(backend.activeCalls[backend.activeCalls.length - 1], true)
            const card = cardsOf(page, "live")[0]
            mouseClick(findChild(card, "viewChallenge"))
            mouseClick(findChild(card, "logoPanel"))
            compare(backend.opened, [42, 42])
            const failure = findChild(page, "failureRow")
            mouseClick(failure.children[1])
            compare(backend.refreshes, 1)
        }

        function test_detailHidesTheList() {
            backend.live = [row({})]
            const page = makePage()
            verify(findChild(page, "challengesScroll").visible)
            backend.detailOpen = true
            verify(page.detailOpen)
            verify(!findChild(page, "challengesScroll").visible)
            backend.detailOpen = false
            verify(findChild(page, "challengesScroll").visible)
        }

        // The page draws in the module's family whatever the application's font is.
        function test_textsUseTheModuleFont() {
            verify(Qt.application.font.family !== "Inter")
            backend.live = [row({ totalRides: 2, doneRides: 1 })]
            const page = makePage()
            const card = cardsOf(page, "live")[0]
            for (const name of ["cardName", "cardCaption", "cardFigure", "cardDates", "statusPill"])
                compare(findChild(card, name).font.family, "Inter", name)
            for (const name of ["challengesTitle", "challengesSubtitle", "emptyLine"])
                compare(findChild(page, name).font.family, "Inter", name)
            compare(findChild(findChild(page, "pastBand"), "bandTitle").font.family, "Inter")
        }
    }
}

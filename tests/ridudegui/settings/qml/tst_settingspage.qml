import QtQuick
import QtQuick.Controls
import QtTest
import velomira

Item {
    id: top
    width: 1300
    height: 800

    // Counts what the page asks of the settings host, in order.
    component FakeHost: QtObject {
        property var calls: []
        property var seenPanes: []
        property var page: null
        function refreshPanes() {
            calls = calls.concat(["refresh"])
            seenPanes = seenPanes.concat([page ? page.createdPanes() : 0])
        }
        function flushSettings() { calls = calls.concat(["flush"]) }
    }

    Component { id: hostComponent; FakeHost {} }
    Component {
        id: pageComponent
        SettingsPage {
            anchors.fill: parent
            function createdPanes() {
                let count = 0
                for (const key of ["general", "rideExperience", "account", "rider", "videos", "sensors", "trainer",
                                   "integrations", "about"]) {
                    if (paneOf(key))
                        ++count
                }
                return count
            }
            function paneOf(key) {
                const stack = findIn(this, "paneStack")
                for (let i = 0; i < panes.length; ++i) {
                    if (panes[i].key === key)
                        return stack.children[i].item
                }
                return null
            }
            function findIn(item, name) {
                if (item.objectName === name)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = findIn(item.children[i], name)
                    if (found)
                        return found
                }
                return null
            }
        }
    }

    TestCase {
        name: "SettingsPage"
        when: windowShown

        function makePage(host) {
            const page = createTemporaryObject(pageComponent, top, { host: host })
            if (host)
                host.page = page
            return page
        }

        function test_unknownKeysOpenGeneral_data() {
            return [
                { tag: "a word", key: "bogus", shown: "general" },
                { tag: "empty", key: "", shown: "general" },
                { tag: "nothing", key: undefined, shown: "general" },
                { tag: "a key", key: "trainer", shown: "trainer" },
            ]
        }

        function test_unknownKeysOpenGeneral(data) {
            const page = makePage(null)
            page.openPane("about")
            page.openPane(data.key)
            compare(page.currentKey, data.shown)
            compare(page.panes[page.currentIndex].key, data.shown)
        }

        function test_hiddenOpenCreatesThePaneAndRefreshesTwiceOnShowing() {
            const host = createTemporaryObject(hostComponent, top)
            const page = makePage(host)
            compare(page.createdPanes(), 0)
            page.openPane("sensors")
            verify(page.paneOf("sensors") !== null)
            compare(host.calls, [])
            page.active = true
            compare(host.calls, ["refresh"])
            tryCompare(host, "calls", ["refresh", "refresh"])
            compare(findChild(page, "paneTitle").text, "Sensors")
            compare(page.createdPanes(), 1)
        }

        function test_firstShowingRefreshesBeforeAndAfterMakingGeneral() {
            const host = createTemporaryObject(hostComponent, top)
            const page = makePage(host)
            page.active = true
            // The first refresh ran while no pane existed, the second after General was made.
            tryCompare(host, "calls", ["refresh", "refresh"])
            compare(host.seenPanes, [0, 1])
            verify(page.paneOf("general") !== null)
        }

        function test_everyShowingRefreshesOnceAndEveryLeavingFlushes() {
            const host = createTemporaryObject(hostComponent, top)
            const page = makePage(host)
            page.active = true
            tryCompare(host, "calls", ["refresh", "refresh"])
            page.active = false
            compare(host.calls, ["refresh", "refresh", "flush"])
            page.active = true
            wait(50)
            compare(host.calls, ["refresh", "refresh", "flush", "refresh"])
            page.active = false
            compare(host.calls.length, 5)
            compare(host.calls[4], "flush")
        }

        function test_choosingANewPaneWhileShownRefreshesItOnce() {
            const host = createTemporaryObject(hostComponent, top)
            const page = makePage(host)
            page.active = true
            tryCompare(host, "calls", ["refresh", "refresh"])
            page.openPane("videos")
            tryVerify(function () { return host.calls.length === 3 })
            page.openPane("general")
            wait(50)
            compare(host.calls.length, 3)
        }

        function test_withoutHostPanesStillShow() {
            const page = makePage(null)
            page.active = true
            page.openPane("account")
            verify(page.paneOf("account") !== null)
            page.active = false
        }

        function test_paneWidthIsCapped_data() {
            return [
                { tag: "wide", width: 1400, pane: 900 },
                { tag: "narrow", width: 220 + 600, pane: 552 },
            ]
        }

        function test_paneWidthIsCapped(data) {
            top.width = data.width
            const page = makePage(null)
            page.active = true
            const stack = findChild(page, "paneStack")
            tryCompare(stack, "width", data.pane)
            compare(stack.mapToItem(page, 0, 0).x, 220 + 24)
            top.width = 1300
        }

        function test_lowWindowLetsTheListScroll() {
            top.height = 300
            const page = makePage(null)
            const flick = findChild(page, "paneListFlick")
            tryCompare(flick, "interactive", true)
            top.height = 800
            tryCompare(flick, "interactive", false)
        }

        // The style's bar shows only while scrolling; a pane taller than its
        // window keeps it shown, so the rider sees that more lies below.
        function test_tallPaneShowsItsScrollBar() {
            top.height = 300
            const page = makePage(null)
            page.active = true
            const scroll = findChild(page.paneOf("general"), "paneScroll")
            tryCompare(scroll.ScrollBar.vertical, "visible", true)
            top.height = 4000
            tryCompare(scroll.ScrollBar.vertical, "visible", false)
            top.height = 800
        }

        function test_everyPaneLoadsWithoutItsBackEnd() {
            const page = makePage(null)
            page.active = true
            for (const entry of page.panes) {
                page.openPane(entry.key)
                const pane = page.paneOf(entry.key)
                verify(pane !== null, entry.key)
                compare(pane.width, findChild(page, "paneStack").width, entry.key)
            }
            compare(page.createdPanes(), 9)
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import velomira

Item {
    id: top
    width: 400
    height: 900

    Component {
        id: railComponent
        NavRail {}
    }

    // The fields either side of a rail: Tab goes from one to the other.
    TextInput { id: before; width: 10; height: 10; activeFocusOnTab: true }
    Item { id: railSlot; width: 100; height: 900 }
    TextInput { id: after; y: 890; width: 10; height: 10; activeFocusOnTab: true }

    function entries(n, firstPage) {
        const list = []
        for (let i = 0; i < n; ++i)
            list.push({ page: firstPage + i, label: "E" + i, kind: "home" })
        return list
    }

    function lights(n) {
        const list = []
        for (let i = 0; i < 5; ++i)
            list.push({ visible: i < n, kind: "pow", active: false, valueText: "" })
        return list
    }

    TestCase {
        name: "NavRail"
        when: windowShown

        function makeRail(props) {
            return createTemporaryObject(railComponent, top, props)
        }

        function test_compactRule_data() {
            return [
                { tag: "full at 776", items: 4, bottom: 4, lights: 5, height: 776, compact: false, entry: 64, width: 84 },
                { tag: "compact at 775", items: 4, bottom: 4, lights: 5, height: 775, compact: true, entry: 44, width: 60 },
                { tag: "600", items: 4, bottom: 4, lights: 5, height: 600, compact: true, entry: 44, width: 60 },
                { tag: "500", items: 4, bottom: 4, lights: 5, height: 500, compact: true, entry: 38, width: 60 },
                { tag: "380 raised to 32", items: 4, bottom: 4, lights: 5, height: 380, compact: true, entry: 32, width: 60 },
                { tag: "eight, no lights, 640", items: 4, bottom: 4, lights: 0, height: 640, compact: false, entry: 64, width: 84 },
                { tag: "eight, no lights, 500 capped", items: 4, bottom: 4, lights: 0, height: 500, compact: true, entry: 44, width: 60 },
                { tag: "height 0", items: 4, bottom: 4, lights: 5, height: 0, compact: false, entry: 64, width: 84 },
            ]
        }

        function test_compactRule(data) {
            const rail = makeRail({ items: entries(data.items, 0), bottomItems: entries(data.bottom, 10),
                                    sensorLights: lights(data.lights), height: data.height })
            compare(rail.compact, data.compact)
            compare(rail.itemHeight, data.entry)
            compare(rail.implicitWidth, data.width)
        }

        function test_countsVisibleLightsOnly() {
            const rail = makeRail({ sensorLights: [null, undefined, { visible: true }, { visible: false }, { visible: true }] })
            compare(rail.visibleSensorCount, 2)
            compare(makeRail({}).compactFitHeight, 44)
        }

        function test_initials_data() {
            return [
                { tag: "one word", name: "anna", initials: "A" },
                { tag: "three words", name: "anna maria bauer", initials: "AB" },
                { tag: "blanks", name: "  anna \t  bauer  ", initials: "AB" },
                { tag: "blank only", name: "   ", initials: "" },
                { tag: "empty", name: "", initials: "" },
            ]
        }

        function test_initials(data) {
            compare(makeRail({}).initialsOf(data.name), data.initials)
        }

        function test_selection_data() {
            return [
                { tag: "page lit", page: 1, account: false, lit: ["E1"] },
                { tag: "settings while account shows", page: 12, account: true, lit: [] },
                { tag: "other page while account shows", page: 2, account: true, lit: ["E2"] },
                { tag: "none", page: -1, account: false, lit: [] },
            ]
        }

        function test_selection(data) {
            const rail = makeRail({ items: entries(4, 0), bottomItems: entries(4, 10), currentPage: data.page,
                                    settingsPageIndex: 12, accountShown: data.account, height: 800 })
            waitForRendering(rail)
            const lit = []
            const stack = [rail]
            while (stack.length) {
                const item = stack.pop()
                if (item.modelData !== undefined && item.selected === true)
                    lit.push(item.modelData.label)
                for (let i = 0; i < item.children.length; ++i)
                    stack.push(item.children[i])
            }
            compare(lit.sort(), data.lit)
        }

        SignalSpy { id: pageSpy; signalName: "pageSelected" }
        SignalSpy { id: actionSpy; signalName: "actionTriggered" }

        function test_clickDispatch() {
            const rail = makeRail({ items: [{ page: 3, label: "Home", kind: "home" }],
                                    bottomItems: [{ page: -1, label: "Updates", kind: "updates", action: "updates" },
                                                  { page: -2, label: "Theme", kind: "theme", menu: "theme", action: "x" }],
                                    currentPage: 3, height: 800 })
            pageSpy.target = rail; pageSpy.clear()
            actionSpy.target = rail; actionSpy.clear()
            waitForRendering(rail)
            mouseClick(rail, 40, 10 + 32)
            compare(pageSpy.count, 1)
            compare(pageSpy.signalArguments[0][0], 3)
            const bottom = findChild(rail, "railBottomColumn")
            mouseClick(bottom, 40, 32)
            compare(actionSpy.count, 1)
            compare(actionSpy.signalArguments[0][0], "updates")
            mouseClick(bottom, 40, 64 + 4 + 32)
            compare(actionSpy.count, 1)
            const menu = findChild(rail, "themeMenu")
            tryCompare(menu, "opened", true)
            menu.close()
        }

        // A window too short even for the smallest entries scrolls the rail:
        // the two groups never overlap.
        function test_shortRailScrollsInsteadOfOverlapping() {
            const rail = makeRail({ items: entries(6, 0), bottomItems: entries(4, 10), sensorLights: lights(5),
                                    height: 300 })
            waitForRendering(rail)
            verify(rail.compact)
            compare(rail.itemHeight, 32)
            const topColumn = findChild(rail, "railTopColumn")
            const bottomColumn = findChild(rail, "railBottomColumn")
            verify(topColumn.y + topColumn.height <= bottomColumn.y)
            const flick = topColumn.parent.parent
            verify(flick.interactive)
            verify(flick.contentHeight > rail.height)
            // Its bar is in sight while it scrolls, with a handle in its thin width.
            const bar = findChild(rail, "railScrollBar")
            compare(bar.policy, ScrollBar.AlwaysOn)
            verify(bar.visible)
            verify(bar.contentItem.width > 0 && bar.contentItem.opacity > 0)
            // A window that fits keeps the fixed layout: nothing scrolls.
            rail.height = 900
            verify(!flick.interactive)
            compare(bar.policy, ScrollBar.AlwaysOff)
            compare(bottomColumn.y + bottomColumn.height, 900 - 10)
        }

        // The rail is worked by the mouse: Tab and Backtab pass over every
        // entry, the lights and the avatar, and a click leaves the focus where
        // it was.
        function test_tabPassesOverTheRail() {
            const rail = createTemporaryObject(railComponent, railSlot, {
                items: entries(4, 0), bottomItems: entries(3, 10), sensorLights: lights(2),
                height: 900, userSignedIn: true, userName: "Sam Rider" })
            waitForRendering(rail)
            const window = top.Window.window
            before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(window.activeFocusItem, after)
            keyClick(Qt.Key_Backtab)
            compare(window.activeFocusItem, before)
            mouseClick(rail, 40, 10 + 32)
            compare(window.activeFocusItem, before)
        }

        function test_themeMenuSections() {
            const rail = makeRail({ themes: [{ id: "a", displayName: "A", swatch: "#ff0000", isDark: false },
                                             { id: "b", displayName: "B", swatch: "#000000", isDark: true },
                                             { id: "c", displayName: "C" }],
                                    currentThemeId: "b" })
            const menu = findChild(rail, "themeMenu")
            const names = []
            for (let i = 0; i < menu.count; ++i)
                names.push(menu.itemAt(i).text || "-")
            compare(names, ["LIGHT", "A", "C", "-", "DARK", "B"])
            verify(menu.itemAt(5).isCurrent)
            compare(String(menu.itemAt(2).swatchColor), "#00000000")
            rail.themes = [{ id: "d", displayName: "D", isDark: true }]
            compare(menu.count, 4)
        }
    }
}

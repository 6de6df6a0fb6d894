import QtQuick
import QtTest
import velomira
import "../../Positioned.js" as Positioned

// The rail's entries made anew while the window changes height (the rail
// turns compact below 776 when its entries do not fit): the entries emptied, a turn of the event loop, then
// new entries and a new height before the rail lays itself out again, in
// either order; the entries then stand one under another, as wide as the rail.
Item {
    id: top
    width: 400
    height: 900

    Component { id: railComponent; NavRail {} }

    function entries(n, firstPage) {
        const list = []
        for (let i = 0; i < n; ++i)
            list.push({ page: firstPage + i, label: "E" + i, kind: "home" })
        return list
    }

    TestCase {
        name: "NavRailReload"
        when: windowShown

        function faults(rail) {
            const found = []
            const top = Positioned.columnFault(findChild(rail, "railTopColumn"), rail.items.length, 4)
            if (top !== "")
                found.push("top: " + top)
            const bottom = Positioned.columnFault(findChild(rail, "railBottomEntries"), rail.bottomItems.length, 4)
            if (bottom !== "")
                found.push("bottom: " + bottom)
            return found.join("; ")
        }

        function test_reloadAndNewHeightInOneTurn_data() {
            return [{ tag: "entries dropped, a turn, a new height, new entries", order: "height first" },
                    { tag: "entries dropped, a turn, new entries, a new height", order: "rows first" },
                    { tag: "entries dropped, a turn, new entries", order: "rows only" }]
        }
        function test_reloadAndNewHeightInOneTurn(data) {
            const rail = createTemporaryObject(railComponent, top, { items: entries(4, 0), bottomItems: entries(3, 10),
                                                                     height: 900 })
            verify(rail)
            waitForRendering(rail)
            compare(faults(rail), "")
            for (let i = 1; i <= 50; ++i) {
                const height = i % 2 === 0 ? 900 : 640
                rail.items = []
                rail.bottomItems = []
                wait(0)
                if (data.order === "height first")
                    rail.height = height
                rail.items = entries(3 + i % 3, 0)
                rail.bottomItems = entries(1 + i % 4, 10)
                if (data.order === "rows first")
                    rail.height = height
                waitForRendering(rail)
                compare(faults(rail), "", "turn " + i)
            }
        }
    }
}

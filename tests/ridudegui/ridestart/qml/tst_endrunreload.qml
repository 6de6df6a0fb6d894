import QtQuick
import QtTest
import velomira
import velomira.testing
import "../../Positioned.js" as Positioned

// The end of a ride shown anew while the window changes width (the big
// numbers go from one row to three a row at 1000): its rows dropped with the
// ride, a turn of the event loop, then a new ride's rows and a new width
// before the window lays itself out again, in either order; the big numbers,
// the best efforts and the power zones then stand where the window shows them.
Item {
    id: top
    width: 1180
    height: 860

    Component { id: endRunComponent; TestEndRun {} }
    Component { id: dialogComponent; EndRunDialog { height: 860 } }

    TestCase {
        name: "EndRunReload"
        when: windowShown

        function faults(dialog) {
            const found = []
            const check = function (name, fault) { if (fault !== "") found.push(name + ": " + fault) }
            const m = dialog.ert
            const columns = dialog.wide ? m.bigNumbers.length : Math.min(3, m.bigNumbers.length)
            check("bigNumberTiles", Positioned.gridFault(findChild(dialog, "bigNumberTiles"), m.bigNumbers.length, columns, 0, 14))
            check("bestEffortTiles", Positioned.rowFault(findChild(dialog, "bestEffortTiles"), m.bestEfforts.length, 10))
            check("powerZoneRows", Positioned.columnFault(findChild(dialog, "powerZoneRows"), m.summary.powerZones.length, 10))
            return found.join("; ")
        }

        function test_newRideAndNewWidthInOneTurn_data() {
            return [{ tag: "rows dropped, a turn, a new width, a new ride", order: "width first" },
                    { tag: "rows dropped, a turn, a new ride, a new width", order: "rows first" },
                    { tag: "rows dropped, a turn, a new ride", order: "rows only" }]
        }
        function test_newRideAndNewWidthInOneTurn(data) {
            const dialog = createTemporaryObject(dialogComponent, top, { ert: createTemporaryObject(endRunComponent, top),
                                                                         width: 1180 })
            verify(dialog)
            waitForRendering(dialog)
            verify(dialog.ert.bigNumbers.length >= 4)
            verify(dialog.ert.bestEfforts.length > 0)
            verify(dialog.ert.summary.powerZones.length > 0)
            compare(faults(dialog), "")
            for (let i = 1; i <= 50; ++i) {
                const width = i % 2 === 0 ? 1180 : 760
                dialog.ert = null
                wait(0)
                if (data.order === "width first")
                    dialog.width = width
                dialog.ert = createTemporaryObject(endRunComponent, top)
                if (data.order === "rows first")
                    dialog.width = width
                waitForRendering(dialog)
                compare(faults(dialog), "", "turn " + i)
            }
        }
    }
}

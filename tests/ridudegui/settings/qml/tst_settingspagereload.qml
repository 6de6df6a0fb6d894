import QtQuick
import QtTest
import velomira
import "../../Positioned.js" as Positioned

// Settings' pane list and the About pane's components made anew while the
// window changes width: the list's rows dropped, a turn of the event loop,
// then the rows anew and a new width before the page lays itself out again,
// in either order; the rows then stand one under another, as wide as their
// list. The lists are the page's own, so the test drops and gives back the
// rows itself.
Item {
    id: top
    width: 1300
    height: 800

    Component { id: pageComponent; SettingsPage { anchors.fill: parent } }
    Component { id: aboutComponent; SettingsAboutPane { anchors.fill: parent } }

    TestCase {
        name: "SettingsPageReload"
        when: windowShown

        function repeaterOf(list) {
            for (let i = 0; i < list.children.length; ++i)
                if (String(list.children[i]).startsWith("QQuickRepeater"))
                    return list.children[i]
            return null
        }

        function test_reloadAndNewWidthInOneTurn_data() {
            const rows = []
            for (const form of [{ name: "pane list", page: true, list: "paneEntries", spacing: 2 },
                                { name: "About", page: false, list: "componentRows", spacing: 0 }]) {
                rows.push(Object.assign({ tag: form.name + ": rows dropped, a turn, a new width, the rows", order: "width first" }, form),
                          Object.assign({ tag: form.name + ": rows dropped, a turn, the rows, a new width", order: "rows first" }, form))
            }
            return rows
        }
        function test_reloadAndNewWidthInOneTurn(data) {
            top.width = 1300
            const page = createTemporaryObject(data.page ? pageComponent : aboutComponent, top)
            verify(page)
            waitForRendering(page)
            const list = findChild(page, data.list)
            const repeater = repeaterOf(list)
            verify(repeater)
            const model = repeater.model
            const rows = model.length
            verify(rows > 5, rows + " rows")
            compare(Positioned.columnFault(list, rows, data.spacing), "")
            for (let i = 1; i <= 50; ++i) {
                const width = i % 2 === 0 ? 1300 : 760
                repeater.model = []
                wait(0)
                if (data.order === "width first")
                    top.width = width
                repeater.model = model.slice()
                if (data.order === "rows first")
                    top.width = width
                waitForRendering(page)
                compare(Positioned.columnFault(list, rows, data.spacing), "", "turn " + i)
            }
        }
    }
}

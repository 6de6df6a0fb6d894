import QtQuick
import QtTest
import velomira

// The catalogue page's routing: only the active tab's selection reaches the
// details, a tap in build-queue mode adds the ride last selected, and the
// List | Map choice picks what each tab shows.
Item {
    id: top
    width: 1200
    height: 800

    component FakeTab: QtObject {
        property int currentRow: -1
        property int ridesFound: 3
        property int sourceCount: 3
        property bool webRides: true
        property int rowsRevision: 0
        property int modelRevision: 0
        property string mapCacheDirectory: ""
        property string tag
        signal rowSelected(var rlv, int courseNr)
        function selectRow(row) {
            if (row < 0 || row >= ridesFound)
                return
            currentRow = row
            rowSelected(tag + row, 0)
        }
        function mapPins() { return [] }
        function routeAt(row) { return [] }
        function rlvAt(row) { return null }
    }
    component FakeDetails: QtObject {
        property var shown: null
        property bool selectRideEnabled: shown !== null
        function setRlv(rlv) { shown = rlv }
    }
    component FakeQueue: QtObject {
        property var added: []
        property int count: added.length
        function addRide(rlv, courseNr) { added = added.concat([rlv + "@" + courseNr]) }
    }

    Component { id: tabComponent; FakeTab {} }
    Component { id: detailsComponent; FakeDetails {} }
    Component { id: queueComponent; FakeQueue {} }
    Component { id: pageComponent; CatalogPage { anchors.fill: parent } }

    TestCase {
        name: "CatalogPage"
        when: windowShown

        function makePage() {
            const web = createTemporaryObject(tabComponent, top, { tag: "web" })
            const local = createTemporaryObject(tabComponent, top, { tag: "local", webRides: false })
            const details = createTemporaryObject(detailsComponent, top)
            const queue = createTemporaryObject(queueComponent, top)
            const page = createTemporaryObject(pageComponent, top, { webModel: web, localModel: local,
                                                                     details: details, queue: queue })
            return { page: page, web: web, local: local, details: details, queue: queue }
        }

        function test_onlyTheActiveTabReachesTheDetails() {
            const p = makePage()
            p.page.reselectActive()
            compare(p.details.shown, "web0")
            p.local.selectRow(2)
            compare(p.details.shown, "web0")
            compare(p.page.pendingRlv, "web0")
            findChild(p.page, "catalogTabs").currentIndex = 1
            compare(p.details.shown, "local2")
            findChild(p.page, "catalogTabs").currentIndex = 0
            compare(p.details.shown, "web0")
        }

        function test_buildQueueTapsAddTheSelectedRide() {
            const p = makePage()
            p.page.buildQueueMode = true
            p.web.selectRow(1)
            p.page.handleRideTapped()
            compare(p.queue.added, ["web1@0"])
            compare(p.details.shown, "web0")
            p.page.handleRideActivated()
            compare(p.queue.count, 2)
            p.page.buildQueueMode = false
            p.web.selectRow(2)
            p.page.handleRideTapped()
            compare(p.queue.count, 2)
            compare(p.details.shown, "web2")
        }

        function test_listOrMapPerTab() {
            const p = makePage()
            const webMap = findChild(p.page, "webMap")
            verify(!webMap.visible)
            mouseClick(findChild(p.page, "mapChoice"))
            verify(p.page.mapMode)
            verify(webMap.visible)
            verify(webMap.active)
            verify(!findChild(p.page, "localMap").active)
            p.web.ridesFound = 0
            verify(!webMap.visible)
            mouseClick(findChild(p.page, "listChoice"))
            verify(!p.page.mapMode)
        }
    }
}

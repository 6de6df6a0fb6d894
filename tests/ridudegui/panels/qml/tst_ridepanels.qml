import QtQuick
import QtTest
import QtPositioning
import velomira

// What only the QML of the ride panels and the catalogue map does: the
// ranking's gap texts and window of rows, the live map's radius and switch,
// the catalogue map's framing, zoom steps and pin taps.
Item {
    id: top
    width: 800
    height: 600

    component FakeStandings: QtObject {
        property bool rankingAvailable: rows.count > 1
        property bool raceFinished: false
        property int riderAt: -1
        property ListModel rankingListModel: ListModel {
            id: rows
            function longestName() { return "Somebody" }
        }
        function fill(count) {
            rows.clear()
            for (let i = 0; i < count; ++i)
                rows.append({ name: "R" + i, color: "red", rank: i + 1, wpkg: "3.0", speed: "30.0 km/h",
                              timeDifference: "+ 0m05s", distDifference: "+ 25 m", thisRider: i === riderAt })
        }
    }

    Component { id: rankingComponent; Ranking {} }
    Component { id: standingsComponent; FakeStandings {} }

    TestCase {
        name: "Ranking"
        when: windowShown

        function test_compactGap_data() {
            return [
                { tag: "behind", gap: "+ 0m05s", shown: "+0:05" },
                { tag: "ahead by an hour", gap: "- 1h02m15s", shown: "-1:02:15" },
                { tag: "even", gap: " 0m00s", shown: "0:00" },
                { tag: "a distance", gap: "1.25 km", shown: "1.25 km" },
                { tag: "nothing", gap: undefined, shown: "" },
            ]
        }
        function test_compactGap(data) {
            const ranking = createTemporaryObject(rankingComponent, top)
            compare(ranking.compactGap(data.gap), data.shown)
        }

        // Twelve rows and room for five: the window is centred on the rider
        // and pushed back inside the list at either end.
        function test_windowAroundTheRider_data() {
            return [
                { tag: "rider near the end", rider: 9, first: 7 },
                { tag: "rider near the start", rider: 2, first: 0 },
                { tag: "rider in the middle", rider: 6, first: 4 },
                { tag: "no rider", rider: -1, first: 0 },
            ]
        }
        function test_windowAroundTheRider(data) {
            const standings = createTemporaryObject(standingsComponent, top, { riderAt: data.rider })
            standings.fill(12)
            const ranking = createTemporaryObject(rankingComponent, top, { competitors: standings })
            tryVerify(() => ranking._rowHeight > 0)
            ranking.maxHeight = findChild(ranking, "rankingHeader").parent.height + 5.5 * ranking._rowHeight
            compare(ranking._rowsThatFit, 5)
            compare(ranking._firstShownRow, data.first)
            verify(!findChild(ranking, "rankingRow" + (data.first - 1)) || !findChild(ranking, "rankingRow" + (data.first - 1)).visible)
            verify(findChild(ranking, "rankingRow" + data.first).visible)
            verify(findChild(ranking, "rankingRow" + (data.first + 4)).visible)
            ranking.maxHeight = 1
            compare(ranking._rowsThatFit, 1)
            ranking.maxHeight = 0
            compare(ranking._rowsThatFit, 12)
        }

        function test_hiddenWithOneLineAndHeaderFollowsTheRace() {
            const standings = createTemporaryObject(standingsComponent, top)
            standings.fill(1)
            const ranking = createTemporaryObject(rankingComponent, top, { competitors: standings })
            verify(!findChild(ranking, "rankingCard").visible)
            standings.fill(2)
            verify(findChild(ranking, "rankingCard").visible)
            compare(findChild(ranking, "rankingHeader").text, "Live Ranking")
            standings.raceFinished = true
            compare(findChild(ranking, "rankingHeader").text, "Final Ranking")
        }
    }

    Component { id: rotationSpy; SignalSpy { signalName: "rotationChanged" } }
    Component {
        id: liveMapComponent
        LiveMap {
            width: 260
            height: 200
            property var control: QtObject {
                property string mapModeVal: "street"
                property string mapSizeVal: "small"
                property var hudTheme: null
                property string recorded: ""
                function setMapModeAsString(text) { recorded = text }
            }
            guiControl: control
        }
    }

    TestCase {
        name: "LiveMap"
        when: windowShown

        function test_cullRadiusFollowsTheZoom() {
            const map = createTemporaryObject(liveMapComponent, top)
            const tiles = findChild(map, "liveTileMap")
            compare(tiles.zoomLevel, 16)
            compare(map._cullRadiusMeters, 850)
            tiles.zoomLevel = 15
            compare(map._cullRadiusMeters, 1700)
            tiles.zoomLevel = 17
            compare(map._cullRadiusMeters, 425)
            map.control.mapSizeVal = "large"
            compare(tiles.zoomLevel, 15)
        }

        // The compass turns with the rider's bearing while shown; a hidden
        // map's compass stands still, so a turn costs the window no frame.
        function test_compassTurnsOnlyWhileShown() {
            const metrics = createTemporaryQmlObject(
                "import QtQuick; QtObject { property var geoPosition: ({ bearing: 90 }) }", top)
            const map = createTemporaryObject(liveMapComponent, top, { activityMetrics: metrics })
            const compass = findChild(map, "compass")
            compare(compass.rotation, 270)
            map.state = "off"
            verify(!compass.visible)
            const turns = createTemporaryObject(rotationSpy, top, { target: compass })
            metrics.geoPosition = { bearing: 180 }
            metrics.geoPosition = { bearing: 200 }
            compare(turns.count, 0)
            map.state = "street"
            compare(compass.rotation, 160)
        }

        // The ride screen makes the map in the rider's saved mode ("off" at
        // first) behind a loader that stays hidden until it is ready; the
        // map switched on later shows its card and compass, tiles or none.
        function test_switchedOnAfterStartingOff_data() {
            return [
                { tag: "started off while hidden", hiddenAtFirst: true },
                { tag: "started off in view", hiddenAtFirst: false },
            ]
        }
        function test_switchedOnAfterStartingOff(data) {
            const holder = createTemporaryQmlObject("import QtQuick; Item { width: 260; height: 200 }", top)
            holder.visible = !data.hiddenAtFirst
            const map = createTemporaryObject(liveMapComponent, holder)
            map.control.mapModeVal = "off"
            compare(map.state, "off")
            holder.visible = true
            verify(!findChild(map, "liveMapCard").visible)
            verify(!findChild(map, "compass").visible)
            map.control.mapModeVal = "street"
            compare(map.state, "street")
            verify(findChild(map, "liveMapCard").visible)
            verify(findChild(map, "liveTileMap").visible)
            verify(findChild(map, "compass").visible)
            compare(findChild(map, "liveTileMap").width, 260)
        }

        // Without a usable tile service the map cannot be switched on; the
        // switch records the mode it ends in.
        function test_nextStateRecordsTheMode() {
            const map = createTemporaryObject(liveMapComponent, top)
            compare(map.state, "street")
            map.nextState()
            compare(map.state, "off")
            compare(map.control.recorded, "off")
            verify(!findChild(map, "liveMapCard").visible)
            findChild(map, "liveTileMap").tileHost = "https://tiles.example"
            map.nextState()
            compare(map.state, "street")
            compare(map.control.recorded, "street")
            findChild(map, "liveTileMap").tileHost = "http://tiles.example"
            compare(map.state, "off")
            compare(map.control.recorded, "street")
        }

        // What the ride screen tells a rider whose M cannot show the map.
        function test_unavailableTextSaysWhy_data() {
            return [
                { tag: "no tile service", host: "", text: "The map is off: no map tiles are set up on this computer" },
                { tag: "tiles that fail", host: "http://tiles.example", text: "The map is off: its tiles could not be loaded" },
                { tag: "tiles to show", host: "https://tiles.example", text: "" },
            ]
        }
        function test_unavailableTextSaysWhy(data) {
            const map = createTemporaryObject(liveMapComponent, top)
            findChild(map, "liveTileMap").tileHost = data.host
            compare(map.unavailableText, data.text)
        }
    }

    Component {
        id: cueSheetComponent
        WorkoutCueSheet {
            guiScale: 0.5
            guiControl: QtObject { property string metricsBackgroundColorVal: "#99353839" }
        }
    }
    Component {
        id: cuePlayerComponent
        QtObject {
            property string workoutName: "Sweet spot"
            property int currentIntervalNr: 0
            property real ratioOfCurrentInterval: 0.4
            property ListModel intervalListModel: ListModel {
                property string maximumSummaryString: "10:00 150 - 250 W 90 RPM"
            }
            function fill(count, current) {
                for (let i = 0; i < count; ++i)
                    intervalListModel.append({ summary: i % 2 ? "3:00 120 W" : "10:00 150 - 250 W 90 RPM",
                                               currentInterval: i === current })
                currentIntervalNr = current
            }
        }
    }

    TestCase {
        name: "WorkoutCueSheet"
        when: windowShown

        // Rows of the list that are in view at all, as [top, bottom] in the list.
        function rowsInView(list) {
            const rows = []
            const children = list.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                const row = children[i]
                if (!row.objectName.startsWith("cueRow") || !row.visible)
                    continue
                const top = row.y - list.contentY
                if (top + row.height > 0.5 && top < list.height - 0.5)
                    rows.push({ index: Number(row.objectName.slice(6)), top: top, bottom: top + row.height })
            }
            return rows
        }

        // Every row in view is wholly in view, none is cut by the title or the
        // panel's foot; the row before the current one stays in view, and all
        // rows are shown while there are ten or fewer.
        function test_rowsAreWholeAtTheEdges_data() {
            return [
                { tag: "one interval", count: 1, current: 0 },
                { tag: "five, the second current", count: 5, current: 1 },
                { tag: "eight, the third current", count: 8, current: 2 },
                { tag: "ten, the last current", count: 10, current: 9 },
                { tag: "fourteen, the first current", count: 14, current: 0 },
                { tag: "fourteen, the seventh current", count: 14, current: 6 },
                { tag: "fourteen, the fourth current", count: 14, current: 3 },
                { tag: "fourteen, the last current", count: 14, current: 13 },
            ]
        }
        function test_rowsAreWholeAtTheEdges(data) {
            const player = createTemporaryObject(cuePlayerComponent, top)
            player.fill(data.count, data.current)
            const sheet = createTemporaryObject(cueSheetComponent, top)
            sheet.workoutPlayer = player
            const list = findChild(sheet, "cueSheetList")
            verify(list.h > 0)
            const check = function() {
                const rows = rowsInView(list)
                const before = Math.max(0, data.current - 1)
                return rows.every(function(r) { return r.top >= -0.5 && r.bottom <= list.height + 0.5 })
                       && rows.some(function(r) { return r.index === before })
                       && rows.some(function(r) { return r.index === data.current })
                       && (data.count > 10 || rows.length === data.count)
                       && (data.count <= 10 || rows.length === 10)
            }
            tryVerify(check, 3000, JSON.stringify(rowsInView(list)) + " in " + list.height + " of h " + list.h)
            // The list is never taller than the panel shows: the panel ends below it.
            const panel = findChild(sheet, "cueSheetPanel")
            tryVerify(function() { return list.mapToItem(panel, 0, list.height).y < panel.height },
                      1000, list.mapToItem(panel, 0, list.height).y + " in " + panel.height)
        }
    }

    Component {
        id: backendComponent
        QtObject {
            property var pinList: []
            property int rowsRevision: 0
            property int modelRevision: 0
            property int currentRow: -1
            property string mapCacheDirectory: ""
            property int selections: 0
            function mapPins() { return pinList }
            function routeAt(row) { return [] }
            function selectRow(row) { currentRow = row; ++selections }
        }
    }
    Component { id: catalogMapComponent; CatalogMap { width: 800; height: 600 } }

    TestCase {
        name: "CatalogMap"
        when: windowShown

        function pin(row, lat, lon) { return { row: row, lat: lat, lon: lon, name: "Ride " + row, colorHex: "2fb344" } }

        function shownMap(pins) {
            const backend = createTemporaryObject(backendComponent, top, { pinList: pins })
            const map = createTemporaryObject(catalogMapComponent, top, { m: backend })
            verify(!findChild(map, "catalogTileMap"))
            map.active = true
            tryVerify(() => !!findChild(map, "catalogTileMap"))
            return map
        }

        function test_framing_data() {
            return [
                { tag: "one ride", pins: [pin(0, 46.2, 7.3)], zoom: 12, lat: 46.2, lon: 7.3 },
                { tag: "the whole world", pins: [pin(0, -60, -170), pin(3, 80, 170)], zoom: 2, lat: null, lon: 0 },
            ]
        }
        function test_framing(data) {
            const map = shownMap(data.pins)
            const tiles = findChild(map, "catalogTileMap")
            tryCompare(tiles, "zoomLevel", data.zoom)
            fuzzyCompare(tiles.center.longitude, data.lon, 1e-6)
            if (data.lat !== null)
                fuzzyCompare(tiles.center.latitude, data.lat, 1e-6)
        }

        function test_zoomSteps_data() {
            return [
                { tag: "in from 4.3", from: 4.3, step: 1, to: 5 },
                { tag: "in from 4.995", from: 4.995, step: 1, to: 6 },
                { tag: "out from 5.005", from: 5.005, step: -1, to: 4 },
                { tag: "in at the top", from: 11.995, step: 1, to: 12 },
            ]
        }
        function test_zoomSteps(data) {
            const map = shownMap([])
            const tiles = findChild(map, "catalogTileMap")
            tiles.zoomLevel = data.from
            map.zoomBy(data.step)
            compare(tiles.zoomLevel, data.to)
            compare(findChild(map, "zoomIn").canZoom, data.to < 12 - 0.01)
            verify(findChild(map, "noMapRides").visible)
        }

        // A tap on a pin selects its row first, then tells the page.
        function test_tapSelectsThePinsRow() {
            const map = shownMap([pin(4, 46.2, 7.3)])
            const tiles = findChild(map, "catalogTileMap")
            tryCompare(tiles, "zoomLevel", 12)
            let selectedWhenTapped = -2
            map.rideTapped.connect(() => { selectedWhenTapped = map.m.currentRow })
            mouseClick(tiles, tiles.width / 2, tiles.height / 2 - 10)
            compare(selectedWhenTapped, 4)
            mouseClick(tiles, 20, 20)
            compare(map.m.selections, 1)
        }

        // Hidden and shown again without a change of rows: no rebuild, no move.
        function test_showingAgainKeepsTheView() {
            const map = shownMap([pin(0, 46.2, 7.3)])
            const tiles = findChild(map, "catalogTileMap")
            tryCompare(tiles, "zoomLevel", 12)
            tiles.zoomLevel = 6
            map.active = false
            map.m.rowsRevision = 1
            map.m.pinList = [pin(0, 46.2, 7.3), pin(1, 50, 3)]
            compare(map.pins.length, 1)
            map.active = true
            compare(map.pins.length, 2)
            map.active = false
            map.active = true
            wait(50)
            verify(tiles.zoomLevel !== 6)
            const framed = tiles.zoomLevel
            tiles.zoomLevel = framed - 1
            map.active = false
            map.active = true
            wait(50)
            compare(tiles.zoomLevel, framed - 1)
        }
    }
}

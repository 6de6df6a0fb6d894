import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The workout browser: the rows of a back-end narrowed by a search, three
// menus and three ranges, sorted by a heading, shown a page at a time, with
// the selected workout and the one action beside or under the list. Its host
// hands in the back-end `t` (workouts, ftp, myWorkoutsFolder, rideWorkout) and
// the back-end's refusedFilesMessage.
Pane {
    id: pane

    property QtObject t: null
    property string actionText: qsTr("Choose a Ride")
    property string hintText: qsTr("Click a heading to sort · double-click a workout to choose a ride")
    // The rider's own files that could not be read, each with its reason; empty when none was.
    property string refusedFilesMessage: ""

    padding: 0
    background: null
    font.family: "Inter"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    ThemePalette.roles: ThemePalette.Controls

    readonly property color accentSoft: ThemeColors.workoutsAccentSoft

    readonly property bool mobile: Qt.platform.os === "android" || Qt.platform.os === "ios"
    readonly property bool compact: Window.height > 0 && (Window.height < 520 || (mobile && Window.width < 1400))
    readonly property bool wide: width >= 900 && !compact
    property bool filtersExpanded: false
    property bool showingDetails: false
    onCompactChanged: {
        if (!compact) {
            filtersExpanded = false
            showingDetails = false
        }
    }

    property string filterText: ""
    property string source: "all"
    property string typeFilter: ""
    property string tagFilter: ""
    property real minTime: 0
    property real maxTime: 1e9
    property real minTss: 0
    property real maxTss: 1e9
    property real minIf: 0
    property real maxIf: 10
    property string selectedKey: ""
    property string sortKey: "name"
    property bool sortAscending: true

    readonly property var allRows: t && t.workouts ? t.workouts : []

    function num(v) { return Number(v) || 0 }
    function smallestPositive(values) {
        const positive = values.filter(v => v > 0)
        return positive.length ? Math.min(...positive) : 0
    }

    readonly property int timeLo: Math.floor(smallestPositive(allRows.map(r => num(r.durationSec))) / 60) * 60
    readonly property int timeHi: Math.ceil(Math.max(60, ...allRows.map(r => num(r.durationSec))) / 60) * 60
    readonly property int tssLo: Math.floor(smallestPositive(allRows.map(r => num(r.tss))))
    readonly property int tssHi: Math.max(10, Math.ceil(Math.max(0, ...allRows.map(r => num(r.tss)))))
    readonly property real ifLo: 0.3
    readonly property real ifHi: 1.2
    onTimeLoChanged: Qt.callLater(snapSliders)
    onTimeHiChanged: Qt.callLater(snapSliders)
    onTssLoChanged: Qt.callLater(snapSliders)
    onTssHiChanged: Qt.callLater(snapSliders)

    readonly property bool timeNarrowed: minTime > timeLo || maxTime < timeHi
    readonly property bool tssNarrowed: minTss > tssLo || maxTss < tssHi
    readonly property bool ifNarrowed: minIf > ifLo || maxIf < ifHi
    readonly property int rangesNarrowed: (timeNarrowed ? 1 : 0) + (tssNarrowed ? 1 : 0) + (ifNarrowed ? 1 : 0)
    readonly property bool anyFilter: filterText !== "" || source !== "all" || typeFilter !== "" || tagFilter !== ""
                                      || rangesNarrowed > 0

    // Plain character order, not the locale's: the menus read the same everywhere.
    readonly property var types: [...new Set(allRows.map(r => r.typeName || "").filter(s => s !== ""))].sort()
    readonly property var tags: [...new Set([].concat(...allRows.map(r => r.tags || [])))].sort()

    function ifOf(row) {
        return row && row.ifText ? (parseFloat(row.ifText) || 0) : 0
    }

    function keeps(row) {
        if (source !== "all" && row.source !== source)
            return false
        if (typeFilter !== "" && (row.typeName || "") !== typeFilter)
            return false
        if (tagFilter !== "" && (row.tags || []).indexOf(tagFilter) < 0)
            return false
        const duration = num(row.durationSec)
        if (duration < minTime || duration > maxTime)
            return false
        const tss = num(row.tss)
        if (tssNarrowed && tss > 0 && (tss < minTss || tss > maxTss))
            return false
        const intensity = ifOf(row)
        if (ifNarrowed && intensity > 0 && (intensity < minIf || intensity > maxIf))
            return false
        if (filterText !== "") {
            const needle = filterText.toLowerCase()
            return String(row.name || "").toLowerCase().includes(needle)
                || String(row.typeName || "").toLowerCase().includes(needle)
                || (row.tags || []).join(" ").toLowerCase().includes(needle)
        }
        return true
    }

    function compareRows(a, b) {
        let order = 0
        switch (sortKey) {
        case "duration": order = num(a.durationSec) - num(b.durationSec); break
        case "tss": order = num(a.tss) - num(b.tss); break
        case "if": order = ifOf(a) - ifOf(b); break
        case "type": order = String(a.typeName || "~").localeCompare(String(b.typeName || "~")); break
        default: order = String(a.name || "").localeCompare(String(b.name || ""))
        }
        if (order !== 0)
            return sortAscending ? order : -order
        return String(a.name || "").localeCompare(String(b.name || ""))
    }

    readonly property var rows: allRows.filter(keeps).sort(compareRows)
    onRowsChanged: page = 0

    readonly property var selected: rows.find(r => r.key === selectedKey) || (rows.length ? rows[0] : null)
    readonly property int selectedIndex: selected ? rows.indexOf(selected) : -1

    readonly property var pageSizes: [10, 25, 50, 100]
    property int pageSize: 25
    property int page: 0
    readonly property int pageCount: Math.max(1, Math.ceil(rows.length / pageSize))
    readonly property int pageStart: Math.min(page, pageCount - 1) * pageSize
    readonly property var pageRows: rows.slice(pageStart, pageStart + pageSize)
    readonly property var pageButtons: {
        const n = pageCount
        const c = Math.min(page, n - 1)
        const buttons = []
        if (n <= 7) {
            for (let i = 0; i < n; ++i)
                buttons.push(i)
            return buttons
        }
        const lo = Math.max(1, c - 1)
        const hi = Math.min(n - 2, c + 1)
        buttons.push(0)
        if (lo > 1)
            buttons.push(-1)
        for (let i = lo; i <= hi; ++i)
            buttons.push(i)
        if (hi < n - 2)
            buttons.push(-1)
        buttons.push(n - 1)
        return buttons
    }

    // The list's columns: fixed widths, the name takes the rest.
    readonly property int colThumb: 136
    readonly property int colType: 110
    readonly property int colTime: 64
    readonly property int colTss: 48
    readonly property int colIf: 48
    readonly property real listWidth: listPart.list.width
    readonly property bool showThumbs: listWidth > 640
    readonly property real nameRoomWithType: listWidth - 28 - (showThumbs ? colThumb + 16 : 0)
                                             - (colType + 16) - (colTime + 16) - (colTss + 16) - (colIf + 16)
    readonly property bool showType: nameRoomWithType >= 16 * listFontMetrics.averageCharacterWidth
    FontMetrics { id: listFontMetrics; font: Qt.application.font }

    readonly property alias nameField: filterBar.nameField
    readonly property alias compactName: filterBar.compactName
    readonly property alias timeSlider: filterBar.timeSlider
    readonly property alias tssSlider: filterBar.tssSlider
    readonly property alias ifSlider: filterBar.ifSlider
    readonly property alias filterBar: filterBar
    readonly property alias listPart: listPart
    readonly property alias details: details

    function sortBy(key) {
        if (key === sortKey) {
            sortAscending = !sortAscending
        } else {
            sortKey = key
            sortAscending = true
        }
    }

    function arrow(key) {
        return key !== sortKey ? "" : sortAscending ? " ▲" : " ▼"
    }

    function goToPage(n) {
        page = Math.max(0, Math.min(n, pageCount - 1))
        const first = page * pageSize
        if (first < rows.length)
            selectedKey = rows[first].key
    }

    function setPageSize(size) {
        const start = pageStart
        pageSize = size
        page = Math.floor(start / size)
    }

    function selectAt(i) {
        if (i < 0 || i >= rows.length)
            return
        selectedKey = rows[i].key
        page = Math.floor(i / pageSize)
    }

    function ride(row) {
        if (row && t)
            t.rideWorkout(row.key)
    }

    function timeLabel(sec) {
        return QuantityTexts.duration(num(sec))
    }

    function clock(sec) {
        const m = Math.floor(num(sec) / 60 + 0.5)
        return Math.floor(m / 60) + ":" + String(m % 60).padStart(2, "0")
    }

    // The handles are set here and nowhere else: they are bound to nothing, so
    // the model and the sliders never feed each other in a circle.
    function snapSliders() {
        minTime = timeLo
        maxTime = timeHi
        minTss = tssLo
        maxTss = tssHi
        minIf = ifLo
        maxIf = ifHi
        timeSlider.setValues(timeLo, timeHi)
        tssSlider.setValues(tssLo, tssHi)
        ifSlider.setValues(ifLo, ifHi)
    }

    function resetFilters() {
        nameField.text = ""
        compactName.text = ""
        filterText = ""
        source = "all"
        typeFilter = ""
        tagFilter = ""
        snapSliders()
    }

    Component.onCompleted: resetFilters()

    // Only the narrow form can need more height than the pane has: the list
    // keeps its least height above the panel, and the two scroll together.
    Flickable {
        id: scroller
        objectName: "workoutsScroller"
        readonly property bool stacked: !pane.wide && !pane.compact
        anchors.fill: parent
        clip: stacked
        contentWidth: width
        contentHeight: stacked ? Math.max(height, split.implicitHeight) : height
        interactive: contentHeight > height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

        GridLayout {
            id: split
            width: scroller.contentWidth - (scroller.interactive ? 12 : 0)
            height: scroller.contentHeight
            columns: pane.wide ? 2 : 1
            columnSpacing: 28
            rowSpacing: 16

            ColumnLayout {
                visible: !(pane.compact && pane.showingDetails)
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
                WorkoutsFilterBar {
                    id: filterBar
                    pane: pane
                    Layout.fillWidth: true
                }
                // A file of the rider's folder that could not be read is missing from the list: why.
                Label {
                    objectName: "refusedFilesNote"
                    visible: text !== "" && pane.source !== "velomira"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    text: pane.refusedFilesMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: ThemeColors.error
                }
                WorkoutsList {
                    id: listPart
                    pane: pane
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }

            WorkoutDetailsPanel {
                id: details
                pane: pane
            }
        }
    }
}

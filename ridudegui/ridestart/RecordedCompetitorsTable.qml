import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira
import "CompetitorTable.js" as Table

// Earlier activities on the ride and course: the rider ticks the ones to race,
// sorts by a heading and may keep only their own rides. The selection, the
// sort and the filter live in the back-end; without one the table only shows.
Item {
    id: table

    property var competitorsModel: null
    property bool filterChecked: false
    property bool filterEnabled: false
    property bool tcxButtonVisible: false
    property var selectionBackend: null
    // The earlier rides are on their way from the service, or did not come.
    property bool loading: false
    property bool failed: false
    // The computer has no network.
    property bool offline: false

    signal filterToggled(bool checked)
    signal tcxRequested()
    signal retryRequested()

    readonly property bool compact: width < 560
    readonly property int selectedCount: selectionBackend ? selectionBackend.selectedCompetitorCount : 0
    readonly property int maxSelected: selectionBackend ? selectionBackend.maxSelectedCompetitors : 15
    // Each column as wide as its widest text (heading with its sort arrow, or a
    // value in bold, as the rider's own rows are); the Rider column takes the
    // rest. Only when that leaves the names less than `riderMinimum` do the
    // columns shrink, and only then are texts cut.
    readonly property int riderMinimum: 120
    property int contentRevision: 0
    readonly property var columnWidths: {
        const revision = contentRevision
        const columns = compact ? [[0, "#", 257], [3, qsTr("Finish Time"), 260]]
                                : [[0, "#", 257], [2, qsTr("Date"), 259], [3, qsTr("Finish Time"), 260],
                                   [4, qsTr("Power"), 261], [5, qsTr("Watt/Kg"), 262], [6, qsTr("Speed"), 263]]
        const wanted = columns.map(c => widestText(c[1], c[2]))
        // Row margins (8 + 24) and the spacing between the columns.
        const available = width - 32 - 8 * columns.length
        const fitted = Table.fitWidths(wanted, available, riderMinimum)
        const widths = {}
        for (let i = 0; i < columns.length; ++i)
            widths[columns[i][0]] = fitted[i]
        return widths
    }
    readonly property int rankWidth: columnWidths[0] || 0
    readonly property int dateWidth: columnWidths[2] || 0
    readonly property int finishWidth: columnWidths[3] || 0
    readonly property int powerWidth: columnWidths[4] || 0
    readonly property int wkgWidth: columnWidths[5] || 0
    readonly property int speedWidth: columnWidths[6] || 0
    // A selected row stands out from the rows around it at 3:1 or more in every
    // theme; the rider's own rows keep a faint tint and their bold type.
    readonly property var selectionFill: Table.selectionFill(pal.highlight,
                                                             [pal.window, Table.mix(pal.windowText, pal.window, 0.03)])
    readonly property color selectionColor: Qt.rgba(selectionFill.r, selectionFill.g, selectionFill.b, 1)
    readonly property color selectedText: Table.readableOn(selectionColor, [pal.text, pal.highlightedText,
                                                                            Qt.rgba(1, 1, 1, 1), Qt.rgba(0, 0, 0, 1)])
    readonly property string selectedSuffix: compact && selectedCount > 0
                                             ? "  " + qsTr("(%1\u00a0selected)").arg(selectedCount) : ""

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    ThemePalette.roles: ThemePalette.Controls | ThemePalette.Link

    FontMetrics { id: headingMetrics; font.family: "Inter"; font.weight: Font.Medium }
    FontMetrics { id: arrowMetrics; font.family: "Inter"; font.pointSize: ThemeColors.fontTiny }
    FontMetrics { id: valueMetrics; font.family: "Inter"; font.bold: true }

    // The widest of a column's heading (with room for its arrow) and its values.
    function widestText(title, role) {
        let widest = headingMetrics.advanceWidth(title) + 3 + arrowMetrics.advanceWidth("▼")
        const model = competitorsModel
        if (model && model.rowCount) {
            const rows = model.rowCount()
            for (let r = 0; r < rows; ++r) {
                const text = model.data(model.index(r, 0), role)
                if (text !== undefined && text !== null)
                    widest = Math.max(widest, valueMetrics.advanceWidth(String(text)))
            }
        }
        return Math.ceil(widest) + 2
    }

    Connections {
        target: table.competitorsModel
        ignoreUnknownSignals: true
        function onModelReset() { ++table.contentRevision }
        function onRowsInserted() { ++table.contentRevision }
        function onRowsRemoved() { ++table.contentRevision }
        function onLayoutChanged() { ++table.contentRevision }
        function onDataChanged() { ++table.contentRevision }
    }

    function toggleRow(row) {
        if (table.selectionBackend && row >= 0)
            table.selectionBackend.toggleCompetitorSelection(row)
    }

    component SortHeader: Item {
        id: header
        property string title
        property int column: 0
        readonly property bool active: table.selectionBackend !== null
                                       && table.selectionBackend.recordedSortColumn === column
        implicitHeight: 30
        RowLayout {
            anchors.fill: parent
            spacing: 3
            Label {
                Layout.fillWidth: true
                text: header.title
                font.family: "Inter"
                font.weight: Font.Medium
                color: ThemeColors.mutedText
                elide: Text.ElideRight
            }
            Label {
                visible: header.active
                text: table.selectionBackend && table.selectionBackend.recordedSortAscending ? "▲" : "▼"
                font.family: "Inter"
                font.pointSize: ThemeColors.fontTiny
                color: ThemeColors.mutedText
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler {
            onTapped: if (table.selectionBackend) table.selectionBackend.toggleRecordedSort(header.column)
        }
    }

    component MineChip: Button {
        id: chip
        checkable: true
        hoverEnabled: true
        implicitHeight: 32
        implicitWidth: implicitContentWidth + 24
        opacity: enabled ? 1.0 : 0.45
        font.family: "Inter"
        background: Rectangle {
            radius: height / 2
            color: chip.checked ? ThemeColors.accentSoft
                                : chip.hovered ? ThemeColors.surface3 : ThemeColors.surface2
            border.width: chip.visualFocus ? 1 : 0
            border.color: pal.highlight
        }
        contentItem: Row {
            spacing: 7
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 3
                color: chip.checked ? pal.highlight : "transparent"
                border.width: chip.checked ? 0 : 1.5
                border.color: ThemeColors.mutedText
                Label {
                    anchors.centerIn: parent
                    visible: chip.checked
                    text: "✓"
                    color: pal.highlightedText
                    font.bold: true
                    font.pointSize: Math.max(1, ThemeColors.fontTiny)
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font: chip.font
                color: chip.checked ? pal.windowText : ThemeColors.mutedText
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        Label {
            id: intro
            objectName: "recordedIntro"
            readonly property bool roomy: table.height >= 380
            visible: roomy
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            text: qsTr("Pick up to %n activities to race against: your own rides and other riders'.", "", table.maxSelected) + table.selectedSuffix
            wrapMode: Text.WordWrap
            maximumLineCount: 6
            elide: Text.ElideRight
            font.family: "Inter"
            color: ThemeColors.mutedText
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 8

            SettingsButton {
                objectName: "loadCompetitorButton"
                visible: table.tcxButtonVisible
                text: qsTr("Load Competitor from file")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: qsTr("Load a FIT or TCX file (for example from Strava or Garmin Connect) to race it on this ride.")
                onClicked: table.tcxRequested()
            }
            MineChip {
                objectName: "mineChip"
                text: qsTr("My activities")
                enabled: table.filterEnabled
                checked: table.filterChecked
                onToggled: table.filterToggled(checked)
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: qsTr("Show only your own activities. Available once you've ridden this course.")
            }
            Label {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: intro.roomy ? "" : qsTr("Pick activities to race") + table.selectedSuffix
                elide: Text.ElideRight
                font.family: "Inter"
                color: ThemeColors.mutedText
            }
            Label {
                objectName: "selectionCount"
                visible: table.selectedCount > 0 && !table.compact
                readonly property bool full: table.selectedCount >= table.maxSelected
                text: qsTr("%1 of %2 selected").arg(table.selectedCount).arg(table.maxSelected)
                font.family: "Inter"
                font.bold: full
                color: full ? pal.highlight : pal.windowText
            }
        }

        CompetitorList {
            id: frame
            Layout.fillWidth: true
            Layout.fillHeight: true
            listName: "recordedCompetitorsList"
            emptyName: "recordedEmpty"
            emptyShown: !table.loading && !table.failed
            // Like the live table, an empty leaderboard says why it is empty.
            emptyText: table.filterChecked ? qsTr("You have not ridden this course yet.")
                                           : qsTr("Nobody has ridden this course yet: you will be the first.")
            model: table.competitorsModel
            activatable: true
            onActivated: (row) => table.toggleRow(row)

            headings: [
                SortHeader { title: "#"; column: 0; Layout.preferredWidth: table.rankWidth },
                SortHeader { title: qsTr("Rider"); column: 1; Layout.fillWidth: true },
                SortHeader { title: qsTr("Date"); column: 2; visible: !table.compact; Layout.preferredWidth: table.dateWidth },
                SortHeader { title: qsTr("Finish Time"); column: 3; Layout.preferredWidth: table.finishWidth },
                SortHeader { title: qsTr("Power"); column: 4; visible: !table.compact; Layout.preferredWidth: table.powerWidth },
                SortHeader { title: qsTr("Watt/Kg"); column: 5; visible: !table.compact; Layout.preferredWidth: table.wkgWidth },
                SortHeader { title: qsTr("Speed"); column: 6; visible: !table.compact; Layout.preferredWidth: table.speedWidth }
            ]

            delegate: Rectangle {
                id: row
                required property int index
                required property string rankRole
                required property string riderRole
                required property string dateRole
                required property string finishTimeRole
                required property string powerRole
                required property string wattPerKgRole
                required property string speedRole
                required property bool isOwnRiderRole
                readonly property bool selected: {
                    const revision = table.selectionBackend ? table.selectionBackend.selectionRevision : 0
                    return revision >= 0 && table.selectionBackend !== null
                           && table.selectionBackend.isCompetitorSelectedAtProxyRow(index)
                }
                readonly property string detailLine: [dateRole, powerRole, wattPerKgRole, speedRole]
                                                     .filter(text => text !== "").join("  ·  ")

                width: ListView.view.width
                height: table.compact ? Math.max(46, compactContent.implicitHeight + 10)
                                      : Math.max(30, wideContent.implicitHeight + 8)
                radius: 8
                color: selected ? table.selectionColor
                     : isOwnRiderRole ? ThemeColors.ownRow
                     : index % 2 === 1 ? ThemeColors.rowStripe : "transparent"
                border.width: ListView.isCurrentItem && frame.listFocused ? 1 : 0
                border.color: pal.highlight

                component Cell: Label {
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.bold: row.isOwnRiderRole
                    color: row.selected ? table.selectedText : pal.text
                    elide: Text.ElideRight
                }

                RowLayout {
                    id: wideContent
                    visible: !table.compact
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 24
                    spacing: 8
                    Cell { text: row.rankRole; Layout.preferredWidth: table.rankWidth }
                    Cell { text: row.riderRole; Layout.fillWidth: true }
                    Cell { text: row.dateRole; Layout.preferredWidth: table.dateWidth }
                    Cell { text: row.finishTimeRole; Layout.preferredWidth: table.finishWidth }
                    Cell { text: row.powerRole; Layout.preferredWidth: table.powerWidth }
                    Cell { text: row.wattPerKgRole; Layout.preferredWidth: table.wkgWidth }
                    Cell { text: row.speedRole; Layout.preferredWidth: table.speedWidth }
                }

                // The name and finish time on the first line; the hidden
                // columns' figures under them, running on under the finish
                // time, which leaves that room free on the second line.
                ColumnLayout {
                    id: compactContent
                    visible: table.compact
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 8
                    anchors.rightMargin: 24
                    spacing: 1
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Cell { text: row.rankRole; Layout.preferredWidth: table.rankWidth }
                        Cell { id: nameCell; objectName: "competitorName"; text: row.riderRole; Layout.fillWidth: true }
                        Cell { text: row.finishTimeRole; font.bold: true; Layout.preferredWidth: table.finishWidth }
                    }
                    Label {
                        objectName: "competitorDetailLine"
                        visible: text !== ""
                        Layout.fillWidth: true
                        Layout.leftMargin: nameCell.x
                        text: row.detailLine
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pointSize: ThemeColors.fontSmall
                        color: row.selected ? nameCell.color : ThemeColors.mutedText
                        elide: Text.ElideRight
                    }
                }

                TapHandler {
                    acceptedButtons: Qt.LeftButton
                    onTapped: {
                        frame.focusRow(row.index)
                        table.toggleRow(row.index)
                    }
                }
            }

            // While the earlier rides load, and when they did not come.
            ColumnLayout {
                objectName: "recordedState"
                anchors.centerIn: parent
                width: frame.listWidth - 24
                spacing: 8
                visible: frame.count === 0 && (table.loading || table.failed)
                CalmBusyIndicator {
                    objectName: "recordedLoading"
                    Layout.alignment: Qt.AlignHCenter
                    visible: running
                    running: parent.visible && table.loading
                }
                Label {
                    objectName: "recordedStateText"
                    Layout.fillWidth: true
                    text: table.loading ? qsTr("Loading earlier rides on this course…")
                        : table.offline ? qsTr("You're offline. Earlier rides on this course load once you're connected.")
                        : qsTr("Couldn't load the earlier rides on this course.")
                    font.family: "Inter"
                    color: ThemeColors.mutedText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                SettingsButton {
                    objectName: "recordedRetry"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !table.loading && table.failed
                    text: qsTr("Try again")
                    onClicked: table.retryRequested()
                }
            }
        }
    }
}

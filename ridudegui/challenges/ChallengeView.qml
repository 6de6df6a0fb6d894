import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// One challenge in place of the list: a header pinned at the top, then the
// hero card with the rider's progress, the rides table and the leaderboards.
Rectangle {
    id: view

    property var ch: null
    readonly property var c: ch && ch.challenge ? ch.challenge : ({})
    readonly property bool hasChallenge: c.name !== undefined
    readonly property bool live: hasChallenge && c.status === "live"
    readonly property bool upcoming: hasChallenge && c.status === "upcoming"
    readonly property var rides: ch && ch.rides ? ch.rides : []
    readonly property bool narrow: page.columnWidth < 900
    readonly property bool boardOneLine: page.columnWidth >= 640

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    color: pal.window


    // The first three places of a leaderboard: a drawn medal in gold, silver
    // or bronze (the medal emoji have no glyph in the fonts of most systems).
    component Medal: Text {
        property int rank: 0
        anchors.verticalCenter: parent.verticalCenter
        text: "\uEC78"
        textFormat: Text.PlainText
        font.family: "tabler-icons"
        font.pixelSize: 22
        color: ThemeColors.readable(rank === 1 ? "#d4a017" : rank === 2 ? "#9aa0a6" : "#b87333")
        Accessible.name: qsTr("Rank %1").arg(rank)
    }
    // The screen's colours, the same set the list reads.
    readonly property ChallengeColors colors: ChallengeColors {}
    // Every difficulty pill is as wide as the widest text one can hold, so the column stays even.
    readonly property real pillWidth: Math.ceil(widestPill.advanceWidth) + 20
    readonly property real diffColWidth: pillWidth + 4
    TextMetrics {
        id: widestPill
        text: "8888 (Very Hard)"
        font.family: "Inter"
        font.pointSize: ThemeColors.fontBody
        font.bold: true
    }

    readonly property int pageSize: 10
    property int ridesPage: 0
    property int boardPage: 0
    property string sortKey: "sortOrder"
    property bool sortDesc: false
    property int boardTab: 0
    property int shownChallengeId: 0
    readonly property var sortKeys: [
        { key: "sortOrder", text: qsTr("Challenge order") },
        { key: "rideName", text: qsTr("Ride name") },
        { key: "distanceKm", text: qsTr("Distance") },
        { key: "elevationM", text: qsTr("Elevation gain") },
        { key: "difficulty", text: qsTr("Difficulty") },
        { key: "popularity", text: qsTr("Popularity") },
        { key: "rating", text: qsTr("Rating") }]
    readonly property var board: ch ? (boardTab === 0 ? ch.fastest : ch.distance) || ({}) : ({})
    readonly property var boardEntries: board && board.entries ? board.entries : []
    readonly property int ridesPageShown: clampPage(ridesPage, rides.length)
    readonly property int boardPageShown: clampPage(boardPage, boardEntries.length)
    readonly property var sortedRides: sortRides(rides, sortKey, sortDesc)
    readonly property var nextRide: {
        let best = null
        for (const r of rides)
            if (r.completed !== true && r.inCatalogue === true && (!best || (r.sortOrder || 0) < (best.sortOrder || 0)))
                best = r
        return best
    }
    readonly property var myDistanceRow: {
        const d = ch ? ch.distance : null
        if (!d)
            return null
        for (const e of (d.entries || []))
            if (e.isYou)
                return e
        return d.you || null
    }

    // Another challenge starts at its first pages and its own order; a reload keeps them.
    onCChanged: {
        // Read from the new map itself: the derived flags may still describe the previous one.
        const id = Number(c.challengeID) > 0 ? Number(c.challengeID) : 0
        if (id === shownChallengeId)
            return
        shownChallengeId = id
        ridesPage = 0
        boardPage = 0
        sortKey = "sortOrder"
        sortDesc = false
    }
    onBoardTabChanged: boardPage = 0

    Shortcut {
        sequence: "Esc"
        enabled: view.visible
        onActivated: if (view.ch) view.ch.closeChallenge()
    }

    function clampPage(p, total) { return Math.max(0, Math.min(p, Math.ceil(total / pageSize) - 1)) }
    function sortBy(key) {
        if (key === sortKey) {
            sortDesc = !sortDesc
        } else {
            sortKey = key
            sortDesc = false
        }
        ridesPage = 0
    }
    function sortRides(list, key, desc) {
        const copy = list.slice()
        copy.sort(function (a, b) {
            const x = a[key], y = b[key]
            let d = 0
            if (typeof x === "string" || typeof y === "string")
                d = String(x || "").localeCompare(String(y || ""))
            else
                d = (x || 0) - (y || 0)
            if (desc)
                d = -d
            return d !== 0 ? d : (a.sortOrder || 0) - (b.sortOrder || 0)
        })
        return copy
    }
    function pageOf(list, p) { return list.slice(p * pageSize, (p + 1) * pageSize) }

    // ---- components -----------------------------------------------------

    // The challenge's figures: the shared figure in this view's sizes.
    component ChallengeStat: Stat { valueSize: ThemeColors.fontDisplay; labelSize: ThemeColors.fontSmall; mutedColor: ThemeColors.mutedText }

    component Pill: Label {
        property color fill: "transparent"
        leftPadding: 10; rightPadding: 10; topPadding: 3; bottomPadding: 3
        background: Rectangle { radius: height / 2; color: parent.fill }
    }

    component TableCard: Rectangle {
        id: tableCard
        property string title: ""
        default property alias content: tableContent.data
        // The header's items after the title, in one row filling the rest of it.
        property Component headerExtras: null
        Layout.fillWidth: true
        implicitHeight: tableColumn.implicitHeight
        radius: 18
        color: view.colors.card
        ColumnLayout {
            id: tableColumn
            width: parent.width
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                Layout.leftMargin: 24
                Layout.rightMargin: 18
                spacing: 12
                // On a narrow page the title gives way to the controls beside it.
                Label {
                    objectName: "tableTitle"
                    Layout.fillWidth: true
                    // Whole pixels: the layout rounds a width down, and a title
                    // a fraction short of its text is elided.
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: tableCard.title
                    elide: Text.ElideRight
                    font.weight: Font.DemiBold
                    font.pointSize: ThemeColors.fontTitleSmall
                }
                Loader {
                    id: extrasLoader
                    Layout.fillWidth: true
                    Layout.minimumWidth: extrasLoader.item ? extrasLoader.item.implicitWidth : 0
                    sourceComponent: tableCard.headerExtras
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ThemeColors.rule }
            ColumnLayout {
                id: tableContent
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                spacing: 0
            }
        }
    }

    component PagerButton: AbstractButton {
        id: pb
        property bool current: false
        property bool gap: false
        implicitWidth: Math.max(34, pbLabel.implicitWidth + 18)
        implicitHeight: 34
        hoverEnabled: !current && !gap
        opacity: !enabled && !gap ? 0.4 : 1.0
        background: Rectangle {
            radius: 10
            color: pb.current ? pal.highlight : pb.hovered && pb.enabled ? ThemeColors.rule : "transparent"
        }
        contentItem: Label {
            id: pbLabel
            text: pb.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: pb.current ? pal.highlightedText : pal.windowText
            font.weight: pb.current ? Font.DemiBold : Font.Normal
        }
    }

    component Pager: RowLayout {
        id: pager
        property int total: 0
        property int page: 0
        property int pageSize: view.pageSize
        property string ofText: ""
        signal pageRequested(int page)
        readonly property int pages: Math.max(1, Math.ceil(total / pageSize))
        readonly property var numbers: {
            const n = pages, p = page, out = []
            if (n < 2)
                return out
            if (n <= 7) {
                for (let i = 0; i < n; ++i) out.push(i)
                return out
            }
            const lo = Math.max(1, Math.min(p - 1, n - 4)), hi = Math.min(n - 2, Math.max(p + 1, 3))
            out.push(0)
            if (lo > 1) out.push(-1)
            for (let i = lo; i <= hi; ++i) out.push(i)
            if (hi < n - 2) out.push(-1)
            out.push(n - 1)
            return out
        }
        visible: total > 0
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 18
        Layout.topMargin: 12
        spacing: 4
        Label {
            Layout.fillWidth: true
            text: qsTr("%1–%2 of %3").arg(pager.page * pager.pageSize + 1)
                  .arg(Math.min(pager.total, (pager.page + 1) * pager.pageSize))
                  .arg(pager.ofText !== "" ? pager.ofText : pager.total)
            color: ThemeColors.mutedText
        }
        PagerButton { text: "‹"; Accessible.name: qsTr("Previous"); enabled: pager.page > 0; onClicked: pager.pageRequested(pager.page - 1) }
        // Rows a Repeater makes stand in a positioner, never straight in a layout: this Qt's
        // layouts keep a dropped row until their next polish, and a new width before it
        // (a window's resize event) arranges the row after it has gone.
        Row {
            visible: pager.numbers.length > 0
            spacing: pager.spacing
            Repeater {
                model: pager.numbers
                delegate: PagerButton {
                    required property int modelData
                    text: modelData < 0 ? "…" : String(modelData + 1)
                    current: modelData === pager.page
                    gap: modelData < 0
                    onClicked: if (modelData >= 0 && !current) pager.pageRequested(modelData)
                }
            }
        }
        PagerButton { text: "›"; Accessible.name: qsTr("Next"); enabled: pager.page < pager.pages - 1; onClicked: pager.pageRequested(pager.page + 1) }
    }

    component HeaderTab: AbstractButton {
        id: ht
        property int index: 0
        readonly property bool selected: view.boardTab === index
        implicitWidth: htLabel.implicitWidth + 32
        implicitHeight: 32
        hoverEnabled: true
        onClicked: view.boardTab = index
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        background: Rectangle {
            radius: 9
            color: ht.selected ? view.colors.card : ht.hovered ? ThemeColors.rule : "transparent"
        }
        contentItem: Label {
            id: htLabel
            text: ht.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.weight: ht.selected ? Font.DemiBold : Font.Medium
            color: ht.selected ? pal.windowText : ThemeColors.mutedText
        }
    }

    component DifficultyPill: Pill {
        property var ride: ({})
        width: view.pillWidth
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        visible: !!ride.difficultyText
        text: ride.difficultyText || ""
        color: "white"
        font.bold: true
        fill: /^#[0-9a-fA-F]{6}$/.test(ride.difficultyColor || "") ? ThemeColors.fillUnderText(ride.difficultyColor) : view.colors.grey
    }

    // A ride's button: solid green with white text once the ride is done,
    // else a link-blue outline; faded while the ride is not in the catalogue.
    component RideButton: Button {
        id: rb
        property var ride: ({})
        readonly property bool done: ride.completed === true
        objectName: "rideButton"
        implicitWidth: 116
        implicitHeight: 34
        leftPadding: 10
        rightPadding: 10
        text: done ? qsTr("✓ Ride again") : qsTr("Ride it")
        enabled: ride.inCatalogue === true
        opacity: enabled ? 1 : 0.4
        font.bold: true
        onClicked: view.ch.openRide(ride.rideID)
        HoverHandler { cursorShape: rb.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
        background: Rectangle {
            radius: 10
            color: rb.done ? (rb.pressed ? ThemeColors.successFillPressed : rb.hovered ? ThemeColors.successFillHover : ThemeColors.successFill)
                           : rb.pressed ? ThemeColors.challengeLinkPressed : rb.hovered ? ThemeColors.challengeLinkHover : "transparent"
            border.width: rb.done ? 0 : 1
            border.color: ThemeColors.challengeLink
            FocusRing { shown: rb.visualFocus; controlRadius: 10 }
        }
        contentItem: Label {
            text: rb.text
            font: rb.font
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: rb.done ? "white" : ThemeColors.challengeLink
        }
    }

    // A ride's name: in the view's link blue while the ride can be opened,
    // underlined under the pointer in the wide form.
    component RideName: Label {
        id: rn
        property var ride: ({})
        property string prefix: ""
        property bool wide: true
        objectName: "rideName"
        textFormat: Text.PlainText
        text: prefix + (ride.rideName || "")
        elide: Text.ElideRight
        font.weight: wide ? Font.DemiBold : Font.Normal
        font.underline: wide && ride.inCatalogue === true && nameArea.containsMouse
        // On a ride done's green the link blue is moved as far as it takes
        // to read there, under the pointer too.
        color: !ride.inCatalogue ? pal.windowText
             : ride.completed === true ? ThemeColors.readableOn(ThemeColors.challengeLink, ThemeColors.challengeRideDoneHover)
             : ThemeColors.challengeLink
        MouseArea {
            id: nameArea
            anchors.fill: parent
            enabled: rn.ride.inCatalogue === true
            hoverEnabled: rn.wide
            cursorShape: rn.wide ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: view.ch.openRide(rn.ride.rideID)
        }
    }

    component SortHeading: Label {
        property string key: ""
        property string title: ""
        text: title + (view.sortKey === key ? (view.sortDesc ? " ▼" : " ▲") : "")
        color: ThemeColors.mutedText
        font.weight: Font.DemiBold
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: view.sortBy(parent.key) }
    }

    component RideRow: Rectangle {
        id: rr
        property var ride: null
        property bool header: false
        readonly property var r: ride || ({})
        readonly property bool done: !header && r.completed === true
        readonly property ChallengeColors ui: view.colors
        objectName: "rideRow"
        Layout.fillWidth: true
        implicitHeight: header ? 38 : view.narrow ? 56 : 66
        color: header ? "transparent" : done ? (rowHover.hovered ? ThemeColors.challengeRideDoneHover : ThemeColors.challengeRideDone)
                                             : rowHover.hovered ? ThemeColors.rule : "transparent"
        HoverHandler { id: rowHover; enabled: !rr.header }
        Rectangle { objectName: "doneEdge"; visible: rr.done; width: 3; height: parent.height; color: ThemeColors.success }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: ThemeColors.rule }

        RowLayout {
            objectName: "rideWideForm"
            visible: !view.narrow
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 18
            spacing: 14
            Item {
                Layout.preferredWidth: 58
                implicitHeight: 24
                SortHeading { visible: rr.header; anchors.verticalCenter: parent.verticalCenter; key: "sortOrder"; title: qsTr("Order") }
                Row {
                    visible: !rr.header
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Rectangle {
                        objectName: "orderDisc"
                        width: 22; height: 22; radius: 11
                        color: rr.done ? ThemeColors.challengeOrderDiscDone : "transparent"
                        border.width: rr.done ? 0 : 1.5
                        border.color: ThemeColors.challengeOrderRing
                        Label {
                            anchors.centerIn: parent
                            visible: rr.done
                            text: "✓"
                            color: ThemeColors.readableOn(rr.ui.doneTick, ThemeColors.challengeOrderDiscDone, ThemeColors.challengeRideDoneHover)
                            font.bold: true
                            font.pointSize: ThemeColors.fontSmall
                        }
                    }
                    Label { anchors.verticalCenter: parent.verticalCenter; text: String(rr.r.sortOrder || ""); color: ThemeColors.mutedText }
                }
            }
            Item {
                Layout.preferredWidth: 92
                implicitHeight: rr.header ? 1 : 50
                Rectangle {
                    objectName: "photoTile"
                    visible: !rr.header
                    anchors.fill: parent
                    radius: 9
                    color: rr.ui.card2
                    HomeImage {
                        anchors.fill: parent
                        cornerRadius: 9
                        placeholderGround: parent.color
                        source: rr.r.imageUrl || ""
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 24
                SortHeading { visible: rr.header; anchors.verticalCenter: parent.verticalCenter; key: "rideName"; title: qsTr("Ride name") }
                RideName { visible: !rr.header; width: parent.width; anchors.verticalCenter: parent.verticalCenter; ride: rr.r }
            }
            Item {
                Layout.preferredWidth: 90
                implicitHeight: 24
                SortHeading { visible: rr.header; anchors.verticalCenter: parent.verticalCenter; key: "distanceKm"; title: qsTr("Distance") }
                Label { visible: !rr.header; anchors.verticalCenter: parent.verticalCenter; text: rr.r.distanceText || "" }
            }
            Item {
                Layout.preferredWidth: 110
                implicitHeight: 24
                SortHeading { visible: rr.header; anchors.verticalCenter: parent.verticalCenter; key: "elevationM"; title: qsTr("Elevation gain") }
                Label { visible: !rr.header; anchors.verticalCenter: parent.verticalCenter; text: rr.r.elevationText || "" }
            }
            Item {
                Layout.preferredWidth: view.diffColWidth
                implicitHeight: 24
                SortHeading { visible: rr.header; anchors.verticalCenter: parent.verticalCenter; key: "difficulty"; title: qsTr("Difficulty") }
                DifficultyPill { visible: !rr.header && !!rr.r.difficultyText; anchors.verticalCenter: parent.verticalCenter; ride: rr.r }
            }
            Item {
                Layout.preferredWidth: 84
                implicitHeight: 24
                SortHeading { visible: rr.header; anchors.verticalCenter: parent.verticalCenter; key: "popularity"; title: qsTr("Popularity") }
                Label { visible: !rr.header; anchors.verticalCenter: parent.verticalCenter; text: String(rr.r.popularity || 0) }
            }
            Item {
                Layout.preferredWidth: 60
                implicitHeight: 24
                SortHeading { visible: rr.header; anchors.verticalCenter: parent.verticalCenter; key: "rating"; title: qsTr("Rating") }
                Label { visible: !rr.header; anchors.verticalCenter: parent.verticalCenter; text: rr.r.ratingText || "" }
            }
            Item {
                Layout.preferredWidth: 124
                implicitHeight: 34
                RideButton { visible: !rr.header; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; ride: rr.r }
            }
        }
        RowLayout {
            objectName: "rideNarrowForm"
            visible: view.narrow && !rr.header
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 10
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                RideName { Layout.fillWidth: true; ride: rr.r; wide: false; prefix: (rr.r.sortOrder || "") + ".  " }
                Label {
                    Layout.fillWidth: true
                    text: [rr.r.distanceText || "", rr.r.elevationText || "", rr.r.ratingText ? "★ " + rr.r.ratingText : ""]
                          .filter(x => !!x).join("  ·  ")
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontSmall
                    elide: Text.ElideRight
                }
            }
            Item {
                Layout.preferredWidth: narrowPill.width
                implicitHeight: narrowPill.implicitHeight
                DifficultyPill { id: narrowPill; anchors.verticalCenter: parent.verticalCenter; ride: rr.r }
            }
            Item {
                Layout.preferredWidth: 116
                implicitHeight: 34
                RideButton { anchors.fill: parent; ride: rr.r }
            }
        }
    }

    // A cell of the leaderboard's wide form: its heading in the heading row,
    // its value in a data row.
    component BoardCell: Label {
        property bool header: false
        property string heading: ""
        property string value: ""
        Layout.fillWidth: true
        text: header ? heading : value
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: header ? ThemeColors.faintText : pal.windowText
        font.pointSize: header ? ThemeColors.fontTiny : ThemeColors.fontBody
        font.bold: false
    }

    // A cell of the leaderboard's one-line form; its width is set where it is used.
    component OneLineCell: Label {
        property bool header: false
        property string heading: ""
        property string value: ""
        property bool strong: false
        text: header ? heading : value
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: header ? ThemeColors.faintText : pal.windowText
        font.pointSize: header ? ThemeColors.fontTiny : ThemeColors.fontBody
        font.bold: !header && strong
    }

    // The rank of a leaderboard row: a medal for the first three places.
    component BoardRank: Label {
        property var entry: ({})
        property bool header: false
        readonly property bool medal: !header && entry.rank >= 1 && entry.rank <= 3
        text: header ? qsTr("Rank") : medal ? "" : entry.rank ? String(entry.rank) : ""
        textFormat: Text.PlainText
        font.bold: !header && entry.isYou === true
        font.pointSize: header ? ThemeColors.fontTiny : ThemeColors.fontBody
        color: header ? ThemeColors.faintText : pal.windowText
        Medal { visible: parent.medal; rank: parent.entry.rank || 0 }
    }

    component BoardRow: Rectangle {
        id: br
        objectName: "boardRow"
        property var entry: null
        property bool header: false
        readonly property var e: entry || ({})
        readonly property bool you: !header && e.isYou === true
        readonly property bool twoLines: view.narrow && !view.boardOneLine
        // The service's own figure, above 100 too: the bar stops at full, the text does not.
        readonly property bool hasPercent: typeof e.percent === "number"
        readonly property real percent: hasPercent ? e.percent : 0
        readonly property string percentText: hasPercent ? e.percent + "%" : ""
        readonly property string nameText: you ? qsTr("%1 (you)").arg(e.name || "") : (e.name || "")
        readonly property string ridesText: QuantityTexts.rideCount(e.rides || 0)
        Layout.fillWidth: true
        implicitHeight: header ? 38 : twoLines ? 54 : 44
        color: you ? ThemeColors.leaderboardOwnRow
             : !header && boardHover.hovered ? ThemeColors.rule : "transparent"
        HoverHandler { id: boardHover; enabled: !br.header }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: ThemeColors.rule }

        // Rank, then shares of 5 : 2 : 2 : 2 : 2 : 3 of what is left, so that
        // every row puts its columns at the same places whatever its texts.
        RowLayout {
            id: wideForm
            objectName: "boardWideForm"
            readonly property real share: Math.max(0, width - 52 - 6 * spacing) / 16
            visible: !view.narrow && (br.header || !!br.entry)
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            spacing: 10
            BoardRank { Layout.preferredWidth: 52; entry: br.e; header: br.header }
            Label {
                Layout.preferredWidth: 5 * wideForm.share
                text: br.header ? qsTr("Athlete") : br.nameText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
                font.pointSize: br.header ? ThemeColors.fontTiny : ThemeColors.fontBody
                color: br.header ? ThemeColors.faintText : pal.windowText
            }
            BoardCell { Layout.preferredWidth: 2 * wideForm.share; header: br.header; heading: qsTr("Rides"); value: String(br.e.rides || 0) }
            BoardCell { Layout.preferredWidth: 2 * wideForm.share; header: br.header; heading: qsTr("Ride time"); value: br.e.timeText || "" }
            BoardCell { Layout.preferredWidth: 2 * wideForm.share; header: br.header; heading: qsTr("Distance"); value: br.e.distanceText || "" }
            BoardCell { Layout.preferredWidth: 2 * wideForm.share; header: br.header; heading: qsTr("Ele gain"); value: br.e.elevationText || "" }
            Item {
                Layout.preferredWidth: 3 * wideForm.share
                Layout.fillWidth: true
                implicitHeight: completeBar.implicitHeight
                Label {
                    visible: br.header
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    text: qsTr("Complete")
                    elide: Text.ElideRight
                    color: ThemeColors.faintText
                    font.pointSize: ThemeColors.fontSmall
                }
                RowLayout {
                    id: completeBar
                    visible: !br.header
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 10
                    ProgressStrip {
                        objectName: "boardBar"
                        Layout.fillWidth: true
                        implicitHeight: 6
                        progress: br.percent / 100
                        fillColor: br.percent >= 100 ? view.colors.green : pal.highlight
                    }
                    Label {
                        objectName: "boardPercent"
                        Layout.preferredWidth: 44
                        horizontalAlignment: Text.AlignRight
                        text: br.percentText
                        font.pointSize: ThemeColors.fontCaption
                    }
                }
            }
        }

        RowLayout {
            objectName: "boardOneLineForm"
            visible: view.narrow && view.boardOneLine && (br.header || !!br.entry)
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
            BoardRank { Layout.preferredWidth: 40; entry: br.e; header: br.header }
            OneLineCell { Layout.fillWidth: true; header: br.header; heading: qsTr("Athlete"); value: br.nameText; strong: true }
            OneLineCell { Layout.preferredWidth: 52; header: br.header; heading: qsTr("Rides"); value: String(br.e.rides || 0) }
            OneLineCell { Layout.preferredWidth: 92; header: br.header; heading: qsTr("Distance"); value: br.e.distanceText || "" }
            OneLineCell { Layout.preferredWidth: 80; header: br.header; heading: qsTr("Ele gain"); value: br.e.elevationText || "" }
            OneLineCell { Layout.preferredWidth: 92; header: br.header; heading: qsTr("Ride time"); value: br.e.timeText || ""; strong: true }
            OneLineCell {
                objectName: "boardPercent"
                Layout.preferredWidth: 60
                horizontalAlignment: Text.AlignRight
                header: br.header
                heading: qsTr("Done")
                value: br.percentText
            }
        }

        RowLayout {
            objectName: "boardTwoLineForm"
            visible: br.twoLines && !br.header && !!br.entry
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
            BoardRank { Layout.preferredWidth: 36; entry: br.e }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: br.nameText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: true
                }
                Label {
                    objectName: "boardSummary"
                    Layout.fillWidth: true
                    text: [br.ridesText, br.e.distanceText || "", br.e.elevationText || ""].filter(x => !!x).join("  ·  ")
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontSmall
                    elide: Text.ElideRight
                }
            }
            ColumnLayout {
                spacing: 2
                Label { Layout.alignment: Qt.AlignRight; text: br.e.timeText || ""; font.bold: true }
                Label {
                    objectName: "boardPercent"
                    Layout.alignment: Qt.AlignRight
                    text: br.percentText
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontSmall
                }
            }
        }
    }

    // ---- frame ----------------------------------------------------------

    Pane {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        padding: 0
        z: 1
        font.family: "Inter"
        background: Rectangle {
            color: pal.window
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: ThemeColors.rule
                visible: scroll.contentItem.contentY > 4
            }
        }
        RowLayout {
            width: page.columnWidth
            x: (header.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: 18
            Label {
                text: "‹  " + qsTr("All challenges")
                color: ThemeColors.accentText
                font.weight: Font.Medium
                font.pointSize: ThemeColors.fontBodyLarge
                font.underline: backArea.containsMouse
                MouseArea {
                    id: backArea
                    anchors.fill: parent
                    anchors.margins: -8
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (view.ch) view.ch.closeChallenge()
                }
            }
            Label {
                Layout.fillWidth: true
                visible: scroll.contentItem.contentY > hero.y + hero.height - 20
                text: view.hasChallenge ? view.c.name : ""
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }

    ScrollView {
        id: scroll
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: availableWidth
        font.family: "Inter"

        Item {
            id: page
            width: scroll.availableWidth
            readonly property real columnWidth: Math.min(width - 64, 1400)
            implicitHeight: hero.y + hero.height + body.implicitHeight + 64

            // ---- hero card ----
            Rectangle {
                id: hero
                readonly property bool sideBySide: width >= 1000
                readonly property bool showYours: view.hasChallenge && !view.upcoming && (view.c.totalRides || 0) > 0
                width: page.columnWidth
                x: (page.width - width) / 2
                y: 8
                radius: 22
                color: view.colors.card
                visible: view.hasChallenge
                height: view.hasChallenge ? heroGrid.implicitHeight : 0

                GridLayout {
                    id: heroGrid
                    objectName: "heroGrid"
                    width: parent.width
                    columns: hero.sideBySide ? 2 : 1
                    columnSpacing: 0
                    rowSpacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 28
                        Layout.bottomMargin: 28
                        Layout.leftMargin: 30
                        Layout.rightMargin: 30
                        spacing: 26
                        Rectangle {
                            readonly property int side: page.columnWidth < 700 ? 96 : 148
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: side
                            Layout.preferredHeight: side
                            radius: 18
                            color: view.colors.logoGround
                            Image {
                                id: logo
                                anchors.fill: parent
                                anchors.margins: 14
                                source: view.c.imageUrl || ""
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                sourceSize.width: 512
                                sourceSize.height: 512
                            }
                            PicturePlaceholder {
                                anchors.fill: parent
                                radius: parent.radius
                                visible: logo.status !== Image.Ready
                                ground: view.colors.logoGround
                                color: "transparent"
                                status: logo.status
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: 10
                            // The globe follows the name's end; a long name wraps and the globe stays at the top.
                            Item {
                                id: nameRow
                                Layout.fillWidth: true
                                implicitHeight: Math.max(nameLabel.implicitHeight, globe.visible ? globe.implicitHeight + 6 : 0)
                                Label {
                                    id: nameLabel
                                    width: Math.min(implicitWidth, Math.max(0, nameRow.width - (globe.visible ? globe.implicitWidth + 10 : 0)))
                                    text: view.c.name || ""
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    font.pointSize: ThemeColors.fontHero
                                    wrapMode: Text.Wrap
                                }
                                RideFlagButton {
                                    id: globe
                                    x: nameLabel.width + 10
                                    y: 6
                                    kind: "website"
                                    size: 24
                                    visible: view.hasChallenge && !!view.c.websiteUrl
                                    onClicked: view.ch.openUrl(view.c.websiteUrl)
                                }
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 10
                                Pill {
                                    text: view.live ? qsTr("● LIVE NOW") : view.upcoming ? qsTr("Upcoming") : qsTr("Past")
                                    color: "white"
                                    font.pointSize: ThemeColors.fontTiny
                                    font.weight: view.live ? Font.Bold : Font.DemiBold
                                    font.letterSpacing: view.live ? 0.4 : 0
                                    fill: view.live ? ThemeColors.successFill : view.upcoming ? view.colors.blue : ThemeColors.neutralFill
                                }
                                Pill {
                                    visible: view.hasChallenge && view.c.hasBadge === true
                                    text: qsTr("Badge earned")
                                    color: view.colors.gold
                                    font.weight: Font.DemiBold
                                    font.pointSize: ThemeColors.fontFootnote
                                    fill: ThemeColors.badgeWash
                                }
                                Label {
                                    objectName: "challengeDates"
                                    topPadding: 3
                                    color: ThemeColors.mutedText
                                    textFormat: Text.PlainText
                                    text: (view.c.dateRangeText || "")
                                          + (view.live && view.c.daysLeft >= 0
                                             ? "  ·  " + qsTr("%n day(s) left", "", view.c.daysLeft)
                                             : "")
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: view.c.description || ""
                                textFormat: Text.PlainText
                                color: ThemeColors.mutedText
                                wrapMode: Text.Wrap
                                font.pointSize: ThemeColors.fontBodyLarge
                                lineHeight: 1.15
                            }
                            Flow {
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                spacing: 38
                                ChallengeStat { label: qsTr("Rides"); value: String(view.rides.length) }
                                ChallengeStat { label: qsTr("Total distance"); value: view.c.totalDistanceText || "" }
                                ChallengeStat { label: qsTr("Total elevation"); value: view.c.totalElevationText || "" }
                                ChallengeStat {
                                    label: qsTr("Difficulty")
                                    value: view.c.totalDifficultyText || (view.hasChallenge ? String(view.c.totalDifficulty || 0) : "")
                                }
                                ChallengeStat { visible: view.live; label: qsTr("Of the period gone"); value: Math.round((view.c.elapsed || 0) * 100) + "%" }
                                ChallengeStat { visible: view.upcoming; label: qsTr("Start date"); value: view.c.startText || "" }
                            }
                        }
                    }

                    // ---- your progress ----
                    Rectangle {
                        id: yours
                        visible: hero.showYours
                        Layout.preferredWidth: hero.sideBySide ? 460 : -1
                        Layout.fillWidth: !hero.sideBySide
                        Layout.fillHeight: hero.sideBySide
                        implicitHeight: yoursColumn.implicitHeight + 56
                        color: view.colors.card2
                        radius: 22
                        // The corners that meet the challenge side stay square.
                        Rectangle {
                            width: hero.sideBySide ? 22 : parent.width
                            height: hero.sideBySide ? parent.height : 22
                            color: view.colors.card2
                        }
                        readonly property int toGo: Math.max(0, (view.c.totalRides || 0) - (view.c.doneRides || 0))
                        ColumnLayout {
                            id: yoursColumn
                            anchors.fill: parent
                            anchors.topMargin: 28
                            anchors.bottomMargin: 28
                            anchors.leftMargin: 30
                            anchors.rightMargin: 30
                            spacing: 8
                            Label { text: qsTr("Your progress"); color: ThemeColors.mutedText; font.weight: Font.DemiBold }
                            Row {
                                spacing: 8
                                Label {
                                    id: doneCount
                                    text: view.hasChallenge ? String(view.c.doneRides) : ""
                                    font.weight: Font.Light
                                    font.pointSize: ThemeColors.fontBanner
                                }
                                Label {
                                    objectName: "challengeTotalRides"
                                    anchors.baseline: doneCount.baseline
                                    text: qsTr("of %n ride(s)", "", view.c.totalRides || 0)
                                    color: ThemeColors.mutedText
                                    font.weight: Font.Medium
                                    font.pointSize: ThemeColors.fontLead
                                }
                            }
                            ProgressStrip {
                                Layout.fillWidth: true
                                implicitHeight: 10
                                progress: view.c.progress || 0
                                fillColor: view.live || view.c.hasBadge === true ? view.colors.green : view.colors.grey
                            }
                            Label {
                                objectName: "challengeToGo"
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                color: ThemeColors.mutedText
                                text: {
                                    if (!view.hasChallenge)
                                        return ""
                                    const first = view.c.hasBadge === true ? qsTr("All done")
                                                : view.live ? (view.c.daysLeft >= 0 ? qsTr("%1 to go in %n day(s)", "", view.c.daysLeft).arg(yours.toGo)
                                                                                    : qsTr("%1 to go").arg(yours.toGo))
                                                : qsTr("Challenge ended")
                                    const d = view.ch ? view.ch.distance : null
                                    const parts = [first]
                                    if (view.myDistanceRow && d && (d.riders || 0) > 0)
                                        parts.push(qsTr("Rank %1 of %2 by distance").arg(view.myDistanceRow.rank).arg(d.riders))
                                    return parts.join("  ·  ")
                                }
                            }
                            Item { Layout.fillHeight: true; Layout.minimumHeight: 6 }
                            Rectangle { visible: nextUp.visible; Layout.fillWidth: true; implicitHeight: 1; color: ThemeColors.rule }
                            RowLayout {
                                id: nextUp
                                visible: view.live && !!view.nextRide
                                Layout.fillWidth: true
                                Layout.topMargin: 10
                                spacing: 14
                                Rectangle {
                                    Layout.preferredWidth: 88
                                    Layout.preferredHeight: 52
                                    radius: 10
                                    color: view.colors.card
                                    HomeImage { anchors.fill: parent; cornerRadius: 10; source: view.nextRide ? (view.nextRide.imageUrl || "") : "" }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label { text: qsTr("Next up"); color: ThemeColors.faintText; font.pointSize: ThemeColors.fontSmall }
                                    Label {
                                        Layout.fillWidth: true
                                        text: view.nextRide ? (view.nextRide.rideName || "") : ""
                                        textFormat: Text.PlainText
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                    }
                                }
                                PrimaryButton {
                                    implicitHeight: 42
                                    text: qsTr("Ride it")
                                    onClicked: if (view.nextRide) view.ch.openRide(view.nextRide.rideID)
                                }
                            }
                        }
                    }
                }
            }

            // ---- body ----
            ColumnLayout {
                id: body
                width: page.columnWidth
                x: (page.width - width) / 2
                y: hero.y + hero.height + 22
                spacing: 22

                CalmBusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: !!view.ch && view.ch.detailLoading
                    visible: running
                }
                Label {
                    visible: !!view.ch && view.ch.detailFailed
                    text: qsTr("This challenge couldn't be loaded.")
                    color: ThemeColors.mutedText
                }
                SettingsButton {
                    objectName: "challengeRetry"
                    visible: !!view.ch && view.ch.detailFailed
                    text: qsTr("Try again")
                    onClicked: view.ch.retryChallenge()
                }

                TableCard {
                    visible: view.rides.length > 0
                    title: qsTr("Challenge Rides")
                    headerExtras: RowLayout {
                        spacing: 12
                        Item { Layout.fillWidth: true }
                        Label { visible: view.narrow; text: qsTr("Sort by"); color: ThemeColors.mutedText }
                        PrefComboBox {
                            visible: view.narrow
                            model: view.sortKeys
                            textRole: "text"
                            valueRole: "key"
                            currentIndex: Math.max(0, view.sortKeys.findIndex(k => k.key === view.sortKey))
                            onActivated: function (index) {
                                view.sortKey = view.sortKeys[index].key
                                view.sortDesc = false
                                view.ridesPage = 0
                            }
                        }
                        SettingsButton {
                            visible: view.narrow
                            implicitWidth: 40
                            // The button's usual padding would leave the arrow no room but for an ellipsis.
                            leftPadding: 8
                            rightPadding: 8
                            text: view.sortDesc ? "▼" : "▲"
                            onClicked: {
                                view.sortDesc = !view.sortDesc
                                view.ridesPage = 0
                            }
                        }
                    }
                    RideRow { visible: !view.narrow; header: true }
                    // In a positioner, as the pager's numbers are.
                    Column {
                        id: rideRows
                        Layout.fillWidth: true
                        Repeater {
                            model: view.pageOf(view.sortedRides, view.ridesPageShown)
                            delegate: RideRow { required property var modelData; ride: modelData; width: parent ? parent.width : 0 }
                        }
                    }
                    Pager {
                        total: view.rides.length
                        page: view.ridesPageShown
                        onPageRequested: function (p) { view.ridesPage = p }
                    }
                }

                TableCard {
                    visible: view.hasChallenge
                    title: qsTr("Challenge Leaderboard")
                    headerExtras: RowLayout {
                        spacing: 12
                        Rectangle {
                            radius: 12
                            color: view.colors.card2
                            implicitWidth: tabsRow.implicitWidth + 8
                            implicitHeight: tabsRow.implicitHeight + 8
                            Row {
                                id: tabsRow
                                anchors.centerIn: parent
                                spacing: 2
                                HeaderTab { text: qsTr("Fastest"); index: 0 }
                                HeaderTab { text: qsTr("Distance"); index: 1 }
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Label {
                            objectName: "boardRiders"
                            visible: (view.board.riders || 0) > 0 && !view.narrow
                            text: qsTr("%n rider(s)", "", view.board.riders || 0)
                            color: ThemeColors.mutedText
                        }
                        SettingsButton {
                            id: myPosition
                            readonly property int myIndex: view.boardEntries.findIndex(e => !!e.isYou)
                            visible: myIndex >= 0
                            text: qsTr("My position")
                            onClicked: view.boardPage = Math.floor(myIndex / view.pageSize)
                        }
                    }
                    Label {
                        visible: view.boardEntries.length === 0
                        Layout.margins: 18
                        text: qsTr("No leaderboard data yet -- be the first.")
                        color: ThemeColors.mutedText
                    }
                    BoardRow { visible: view.boardEntries.length > 0 && (!view.narrow || view.boardOneLine); header: true }
                    Column {
                        id: boardRows
                        Layout.fillWidth: true
                        Repeater {
                            model: view.pageOf(view.boardEntries, view.boardPageShown)
                            delegate: BoardRow { required property var modelData; entry: modelData; width: parent ? parent.width : 0 }
                        }
                    }
                    Label {
                        visible: !!view.board.you
                        Layout.leftMargin: 18
                        Layout.topMargin: 4
                        text: "…"
                        color: ThemeColors.mutedText
                    }
                    BoardRow { visible: !!view.board.you; entry: view.board.you || null }
                    Pager {
                        objectName: "boardPager"
                        total: view.boardEntries.length
                        page: view.boardPageShown
                        ofText: (view.board.riders || 0) > view.boardEntries.length
                                ? qsTr("top %1 · %n rider(s)", "", view.board.riders).arg(view.boardEntries.length) : ""
                        onPageRequested: function (p) { view.boardPage = p }
                    }
                }
            }
        }
    }
}

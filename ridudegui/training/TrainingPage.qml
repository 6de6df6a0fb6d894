import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira
import "SafeMarkdown.js" as SafeMarkdown
import "Names.js" as Names
import "PixelShares.js" as PixelShares

// The Training section: the rider's plan (today, this week and the schedule),
// the plans catalogue with a plan opened in place, and the workouts. Every
// road through it is workout first, then the road.
Rectangle {
    id: page
    objectName: "page:Training"

    property QtObject t: null
    // The same back-end, for its sign-in state and the files it could not import.
    readonly property var account: t
    property bool active: false
    // The computer has no network (the shell's offline banner shows).
    property bool offline: false
    property string section: ""
    property int planCategory: -1
    property var openWeeks: ({})
    property var settingDays: []
    property string settingPolicy: "skip"
    property bool confirmLeave: false
    property bool cardConfirmLeave: false

    signal settingsRequested(string key)

    readonly property var p: t && t.myPlan ? t.myPlan : ({})
    readonly property var next: t && t.nextSession ? t.nextSession : ({})
    readonly property bool hasPlan: !!t && Object.keys(p).length > 0
    readonly property bool hasNext: !!t && Object.keys(next).length > 0
    // A finished plan has no day to ride: its sessions are only looked back on.
    readonly property bool planFinished: hasPlan && p.completed === true
    readonly property bool planOpen: !!t && t.planOpen
    readonly property var sched: t && hasPlan && t.schedule ? t.schedule : []
    readonly property string shown: section === "workouts" ? "workouts"
                                  : section === "plans" ? "plans"
                                  : hasPlan ? "mine" : "plans"
    readonly property string todayIso: isoToday(p)
    readonly property var weekStrip: buildWeekStrip(sched, hasPlan, todayIso)
    readonly property var afterToday: firstAfterToday(sched, todayIso)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    ThemePalette.roles: ThemePalette.Controls
    color: pal.window

    readonly property bool dark: pal.window.hslLightness < 0.5
    readonly property color green: ThemeColors.success
    readonly property color purple: "#ae3ec9"
    readonly property color red: "#e5484d"
    readonly property color amber: "#f59f00"
    readonly property color leaveRed: ThemeColors.readable(dark ? "#ff8a8a" : "#c92a2a")

    readonly property int colDate: 92
    readonly property int colThumb: 120
    readonly property int colTime: 78
    readonly property int colTss: 44
    readonly property int colStatus: 136
    readonly property int colActions: 236
    readonly property bool narrowSchedule: content.width < 900

    // The shell may hand the back-end over after the page is built.
    function announceActive() { if (t) t.setActive(active) }
    onActiveChanged: announceActive()
    onTChanged: announceActive()
    Component.onCompleted: announceActive()
    Connections {
        target: page.t
        ignoreUnknownSignals: true
        function onPlanStarted() { page.section = "mine" }
    }

    function hoursOf(seconds) {
        return qsTr("%1 h").arg(Number((seconds || 0) / 3600).toLocaleString(Qt.locale(), "f", 1))
    }
    function isoToday(ignored) { return t ? t.isoDate(0) : "" }
    function sessionsOf(week) { return week && week.sessions ? week.sessions : [] }
    function weekIsPast(week) {
        const s = sessionsOf(week)
        return s.length > 0 && (s[s.length - 1].dateIso || "") < todayIso
    }
    function weekRange(week) {
        const s = sessionsOf(week)
        if (s.length === 0)
            return ""
        if (s.length === 1)
            return s[0].shortDate || ""
        return (s[0].shortDate || "") + " – " + (s[s.length - 1].shortDate || "")
    }
    function weekSeconds(week) { return sessionsOf(week).reduce((a, s) => a + (s.durationSec || 0), 0) }
    function weekTss(week) { return Math.round(sessionsOf(week).reduce((a, s) => a + (s.tss || 0), 0)) }
    function weekDone(week) { return sessionsOf(week).filter(s => s.status === "completed").length }
    function pct(s) { return s && s.completionPct !== undefined ? s.completionPct : -1 }
    function dotColor(s) {
        if (s.status === "completed") return green
        if (s.status === "missed") return red
        if (s.status === "skipped") return ThemeColors.surface2
        if (pct(s) >= 0) return amber
        return ThemeColors.hairline
    }
    function toggleWeek(week) {
        const copy = Object.assign({}, openWeeks)
        copy[week] = !copy[week]
        openWeeks = copy
    }
    function confirmOutdoors(userSessionId, name) {
        if (t)
            t.completeOutdoors(userSessionId, name || "")
    }
    function roleTint(roleId) {
        return roleId === 1 ? "#f76707" : roleId === 3 ? "#4299e1" : roleId === 4 ? purple : ThemeColors.mutedText
    }
    function joined(list) { return list.filter(x => !!x).join(" · ") }
    function buildWeekStrip(weeks, onPlan, today) {
        if (!t || !onPlan || today === "")
            return []
        const byDate = {}
        for (const w of weeks)
            for (const s of sessionsOf(w))
                byDate[s.dateIso || ""] = s
        const names = t.dayNames()
        const weekday = (new Date(today + "T12:00:00").getDay() + 6) % 7
        const strip = []
        for (let k = 0; k < 7; ++k) {
            const iso = t.isoDate(k - weekday)
            strip.push({ iso: iso, name: k < names.length ? names[k] : "", dayNum: parseInt(iso.slice(-2), 10),
                         isToday: k === weekday, s: byDate[iso] || null })
        }
        return strip
    }
    function firstAfterToday(weeks, today) {
        for (const w of weeks)
            for (const s of sessionsOf(w))
                if (s.status === "planned" && (s.dateIso || "") > today)
                    return s
        return null
    }

    // ---- shared controls ------------------------------------------------

    // The page's tabs: in the application's font, with a little more room under the word.
    component Tab: PageTab { fontFamily: ""; lineGap: 14 }

    component RoleTag: Label {
        property int roleId: 0
        readonly property color tint: page.roleTint(roleId)
        readonly property bool onDark: page.dark
        readonly property color chip: Qt.rgba(tint.r, tint.g, tint.b, onDark ? 0.2 : 0.14)
        // The tint of the row the tag lies on, if any.
        property color row: "transparent"
        visible: text !== ""
        leftPadding: 7; rightPadding: 7; topPadding: 1; bottomPadding: 1
        color: ThemeColors.readableOn(onDark ? Qt.lighter(tint, 1.25) : tint, chip, row)
        font.weight: Font.DemiBold
        font.pointSize: ThemeColors.fontTiny
        textFormat: Text.PlainText
        background: Rectangle { radius: 6; color: parent.chip }
    }

    component StatusBadge: Label {
        id: badge
        property color tint: ThemeColors.mutedText
        visible: text !== ""
        leftPadding: 10; rightPadding: 10; topPadding: 3; bottomPadding: 3
        readonly property color chip: Qt.rgba(tint.r, tint.g, tint.b, page.dark ? 0.16 : 0.12)
        // The tint of the row the badge lies on, if any.
        property color row: "transparent"
        // The tint moved until it reads on the faint chip of that tint under it.
        color: ThemeColors.readableOn(tint, chip, row)
        font.bold: true
        font.pointSize: ThemeColors.fontTiny
        elide: Text.ElideRight
        textFormat: Text.PlainText
        background: Rectangle { radius: height / 2; color: badge.chip }
    }

    component GlassTag: Label {
        id: glass
        property color fill: Qt.rgba(0, 0, 0, page.dark ? 0.45 : 0.55)
        leftPadding: 9; rightPadding: 9; topPadding: 3; bottomPadding: 3
        color: "white"
        font.weight: Font.DemiBold
        font.pointSize: ThemeColors.fontTiny
        textFormat: Text.PlainText
        background: Rectangle { radius: height / 2; color: glass.fill }
    }

    // A workout's power profile from a row's graph keys, coloured by zone.
    component Graph: Canvas {
        id: graph
        property var row: ({})
        property bool raised: false
        property int ftp: page.t ? page.t.ftp : 200
        property color ftpLineColor: pal.mid
        readonly property var powerSamples: row && row.samples ? row.samples : []
        readonly property int maxPowerWatts: row && row.maxPower ? row.maxPower : 1
        readonly property int workoutDurationSeconds: row && row.graphSeconds ? row.graphSeconds : 1
        readonly property real scaleTop: Math.max(maxPowerWatts, ftp) * 1.1
        onPowerSamplesChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onFtpLineColorChanged: requestPaint()
        function zoneColor(watts) {
            const r = watts / Math.max(1, ftp)
            return r <= 0.55 ? Qt.rgba(50 / 255, 139 / 255, 1, 1) : r <= 0.75 ? Qt.rgba(89 / 255, 192 / 255, 87 / 255, 1)
                 : r <= 0.90 ? Qt.rgba(1, 204 / 255, 63 / 255, 1) : r <= 1.05 ? Qt.rgba(1, 103 / 255, 56 / 255, 1)
                 : r <= 1.21 ? Qt.rgba(1, 49 / 255, 17 / 255, 1) : Qt.rgba(128 / 255, 0, 128 / 255, 1)
        }
        function css(c) { return "rgba(" + Math.round(c.r * 255) + "," + Math.round(c.g * 255) + "," + Math.round(c.b * 255) + "," + c.a + ")" }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const s = powerSamples
            if (s.length < 2 || width <= 0 || height <= 0)
                return
            const xs = width / workoutDurationSeconds
            const ys = height / scaleTop
            for (let i = 0; i + 1 < s.length; i += 2) {
                const x0 = s[i].t * xs, x1 = s[i + 1].t * xs
                ctx.fillStyle = css(zoneColor((s[i].p + s[i + 1].p) / 2))
                ctx.beginPath()
                ctx.moveTo(x0, height)
                ctx.lineTo(x0, height - s[i].p * ys)
                ctx.lineTo(x1, height - s[i + 1].p * ys)
                ctx.lineTo(x1, height)
                ctx.closePath()
                ctx.fill()
                if (raised) {
                    ctx.strokeStyle = css(pal.window)
                    ctx.lineWidth = 1
                    ctx.stroke()
                }
            }
            if (ftp > 0 && ftpLineColor.a > 0) {
                ctx.strokeStyle = css(ftpLineColor)
                ctx.setLineDash([4, 4])
                ctx.beginPath()
                ctx.moveTo(0, height - ftp * ys)
                ctx.lineTo(width, height - ftp * ys)
                ctx.stroke()
            }
        }
    }

    component RadioCard: AbstractButton {
        id: radio
        property string title: ""
        property string detail: ""
        property bool selected: false
        Layout.fillWidth: true
        leftPadding: 14; rightPadding: 14; topPadding: 12; bottomPadding: 12
        implicitHeight: radioRow.implicitHeight + 24
        background: Rectangle {
            radius: 12
            color: ThemeColors.surface2
            border.width: radio.selected ? 1.5 : radio.visualFocus ? 2 : 0
            border.color: ThemeColors.optionBorder
        }
        contentItem: RowLayout {
            id: radioRow
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                implicitWidth: 18; implicitHeight: 18; radius: 9
                color: "transparent"
                border.width: radio.selected ? 5 : 1.5
                border.color: radio.selected ? pal.highlight : ThemeColors.faintText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Label { Layout.fillWidth: true; text: radio.title; wrapMode: Text.Wrap }
                Label {
                    Layout.fillWidth: true
                    text: radio.detail
                    wrapMode: Text.Wrap
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontSmall
                }
            }
        }
    }

    // ---- schedule rows --------------------------------------------------

    component SessionIcon: ToolButton {
        id: icon
        required property string glyph
        required property string tip
        implicitWidth: 32
        implicitHeight: 32
        flat: true
        focusPolicy: Qt.NoFocus
        enabled: !!page.t && !page.t.busy
        Accessible.name: tip
        ToolTip.visible: hovered
        ToolTip.delay: 400
        ToolTip.text: tip
        contentItem: Label {
            text: icon.glyph
            font.family: "tabler-icons"
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: icon.hovered ? pal.windowText : ThemeColors.faintText
        }
        background: Rectangle { radius: 10; color: icon.hovered ? ThemeColors.surface2 : "transparent" }
    }

    component SessionIcons: Row {
        id: icons
        property var m: ({})
        spacing: 4
        SessionIcon {
            visible: icons.m.canUnskip === true
            glyph: "\ueb77"; tip: qsTr("Unskip")
            onClicked: page.t.unskipSession(icons.m.userSessionID)
        }
        SessionIcon {
            visible: icons.m.canOutdoors === true
            glyph: "\ueb30"; tip: qsTr("Done outdoors")
            onClicked: page.confirmOutdoors(icons.m.userSessionID, icons.m.name)
        }
        SessionIcon {
            visible: icons.m.status === "planned"
            glyph: "\ued49"; tip: qsTr("Skip")
            onClicked: page.t.skipSession(icons.m.userSessionID)
        }
    }

    component SessionRow: Rectangle {
        id: srow
        required property var modelData
        required property int index
        readonly property var m: modelData
        // The page, reached once: the row's bindings read it through here.
        readonly property var pg: page
        readonly property bool planned: m.status === "planned"
        readonly property bool finished: srow.pg.planFinished
        readonly property bool now: m.isToday === true && planned && !finished
        readonly property int percent: srow.pg.pct(m)
        readonly property bool canRide: planned && !!m.key && !finished
        readonly property bool enabledActions: !!srow.pg.t && !srow.pg.t.busy
        readonly property string statusLine: m.status === "completed" ? (percent >= 0 ? (m.statusText || "") + " · " + percent + " %" : (m.statusText || ""))
                                           : planned ? (percent >= 0 ? qsTr("%1 % ridden").arg(percent)
                                                        : finished ? qsTr("Not ridden")
                                                        : m.isToday ? qsTr("Today") : "")
                                           : (m.statusText || "")
        readonly property color statusTint: m.status === "completed" ? ThemeColors.successText : m.status === "missed" ? srow.pg.red
                                           : m.status === "skipped" || finished ? ThemeColors.mutedText
                                           : percent >= 0 ? srow.pg.amber : pal.highlight
        readonly property string nameText: m.name || qsTr("Workout")
        readonly property color nameColor: planned ? pal.windowText : ThemeColors.mutedText
        Layout.fillWidth: true
        width: parent ? parent.width : 0
        height: 60
        radius: 12
        color: now ? ThemeColors.accentNote : "transparent"

        Rectangle {
            visible: srow.index > 0 && !srow.now
            width: parent.width
            height: 1
            color: ThemeColors.hairline
        }

        RowLayout {
            visible: !srow.pg.narrowSchedule
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 16
            ColumnLayout {
                Layout.preferredWidth: srow.pg.colDate
                Layout.maximumWidth: srow.pg.colDate
                spacing: 1
                Label { text: srow.m.dowText || ""; font.weight: Font.DemiBold; color: srow.nameColor }
                Label { text: srow.m.shortDate || ""; color: ThemeColors.mutedText; font.pointSize: ThemeColors.fontCaption }
            }
            Rectangle {
                Layout.preferredWidth: srow.pg.colThumb
                Layout.preferredHeight: 36
                radius: 8
                color: ThemeColors.surface2
                Graph {
                    anchors.fill: parent
                    anchors.topMargin: 4; anchors.bottomMargin: 4; anchors.leftMargin: 6; anchors.rightMargin: 6
                    row: srow.m
                    ftpLineColor: "transparent"
                    opacity: srow.planned ? 0.95 : 0.5
                }
            }
            // The only cell that stretches; the name never moves the columns after it.
            Item {
                id: nameCell
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 24
                Label {
                    id: wideName
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(0, nameCell.width - (wideTag.visible ? wideTag.implicitWidth + 10 : 0)))
                    text: srow.nameText
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    color: srow.nameColor
                    elide: Text.ElideRight
                }
                RoleTag {
                    id: wideTag
                    row: srow.color
                    x: wideName.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: srow.m.roleText || ""
                    roleId: srow.m.role || 0
                }
            }
            Label {
                Layout.preferredWidth: srow.pg.colTime
                text: srow.m.durationText || ""
                horizontalAlignment: Text.AlignRight
                color: ThemeColors.mutedText
            }
            Label {
                Layout.preferredWidth: srow.pg.colTss
                text: (srow.m.tss || 0) > 0 ? String(Math.round(srow.m.tss)) : "–"
                horizontalAlignment: Text.AlignRight
                color: ThemeColors.mutedText
            }
            Item {
                Layout.preferredWidth: srow.pg.colStatus
                implicitHeight: 24
                StatusBadge {
                    objectName: "statusChip"
                    row: srow.color
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width)
                    text: srow.statusLine
                    tint: srow.statusTint
                }
            }
            RowLayout {
                Layout.preferredWidth: srow.pg.colActions
                Layout.maximumWidth: srow.pg.colActions
                Layout.fillWidth: false
                spacing: 4
                Item { Layout.fillWidth: true }
                SessionIcons { visible: !srow.finished; m: srow.m }
                Item { implicitWidth: 4 }
                PrimaryButton {
                    visible: srow.now && srow.canRide
                    Layout.preferredWidth: 148
                    text: qsTr("Choose a Ride")
                    enabled: srow.enabledActions
                    onClicked: srow.pg.t.rideSession(srow.m.userSessionID)
                }
                SoftButton {
                    visible: !srow.now && srow.canRide
                    Layout.preferredWidth: 148
                    implicitHeight: 34
                    text: qsTr("Choose a Ride")
                    enabled: srow.enabledActions
                    onClicked: srow.pg.t.rideSession(srow.m.userSessionID)
                }
            }
        }

        RowLayout {
            visible: srow.pg.narrowSchedule
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10
            // As wide as the status chip needs, so that it is never cut.
            ColumnLayout {
                Layout.preferredWidth: Math.max(84, narrowBadge.implicitWidth)
                Layout.maximumWidth: Math.max(84, narrowBadge.implicitWidth)
                spacing: 3
                Label {
                    Layout.fillWidth: true
                    text: srow.m.dateText || ""
                    color: srow.now ? pal.windowText : ThemeColors.mutedText
                    font.bold: srow.now
                    elide: Text.ElideRight
                }
                StatusBadge {
                    id: narrowBadge
                    objectName: "statusChip"
                    row: srow.color
                    text: srow.statusLine
                    tint: srow.statusTint
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 3
                Label {
                    Layout.fillWidth: true
                    text: srow.nameText
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    color: srow.nameColor
                    elide: Text.ElideRight
                }
                RowLayout {
                    spacing: 8
                    RoleTag { text: srow.m.roleText || ""; roleId: srow.m.role || 0; row: srow.color }
                    Label {
                        Layout.fillWidth: true
                        text: [srow.m.durationText || "", (srow.m.tss || 0) > 0 ? qsTr("TSS %1").arg(Math.round(srow.m.tss)) : ""]
                              .filter(x => !!x).join("  ·  ")
                        color: ThemeColors.mutedText
                        font.pointSize: ThemeColors.fontSmall
                        elide: Text.ElideRight
                    }
                }
            }
            SessionIcons { visible: !srow.finished; m: srow.m }
            PrimaryButton {
                visible: srow.canRide
                Layout.preferredWidth: 140
                text: qsTr("Choose a Ride")
                enabled: srow.enabledActions
                onClicked: srow.pg.t.rideSession(srow.m.userSessionID)
            }
        }
    }

    // Rows a Repeater makes stand in a positioner, never straight in a layout:
    // this Qt's layouts keep a dropped row until their next polish, and a new
    // width before it arranges the row after it has gone.
    // It takes its layout's width itself: a layout passes over an item
    // without height, and rows as wide as their positioner give it none before.
    component WeekRows: Column {
        required property var week
        objectName: "weekSessionRows"
        Layout.fillWidth: true
        width: parent ? parent.width : 0
        Repeater {
            model: page.sessionsOf(parent.week)
            delegate: SessionRow {}
        }
    }

    // ---- plans catalogue ------------------------------------------------

    component CategoryChip: Button {
        id: chip
        property bool selected: false
        property color dot: "transparent"
        implicitHeight: 36
        leftPadding: 14
        rightPadding: 14
        background: Rectangle {
            radius: 12
            color: chip.selected ? ThemeColors.accentSoft
                 : chip.hovered ? ThemeColors.surface2 : ThemeColors.surface
            border.width: chip.selected || chip.visualFocus ? 1 : 0
            border.color: ThemeColors.categoryChipBorder
        }
        contentItem: Item {
            implicitWidth: chipRow.implicitWidth
            implicitHeight: chipRow.implicitHeight
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    visible: chip.dot.a > 0
                anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8; radius: 4
                    color: chip.dot
                }
                Label { text: chip.text; textFormat: Text.PlainText; color: chip.selected ? pal.windowText : ThemeColors.mutedText }
            }
        }
    }

    component PlanCard: Button {
        id: card
        required property var modelData
        property color categoryColor: "#667382"
        property string categoryName: ""
        readonly property var m: modelData
        readonly property var load: m.weeklyTss || []
        readonly property real loadMax: load.length ? Math.max.apply(null, load) : 0
        readonly property bool mine: page.hasPlan && page.p.completed !== true && page.p.planID === m.planID
        implicitHeight: cardColumn.implicitHeight + 38
        hoverEnabled: true
        Accessible.name: m.name || ""
        onClicked: page.t.openPlan(m.slug)
        contentItem: Item {}
        background: Rectangle {
            radius: 16
            clip: true
            color: card.hovered ? ThemeColors.cardHover : ThemeColors.surface
            border.width: card.mine || card.visualFocus ? 2 : 0
            border.color: pal.highlight
            // The strip's top corners follow the card's: a rounded shape cut to 4 px.
            Item {
                x: card.mine ? 2 : 0
                y: card.mine ? 2 : 0
                width: parent.width - (card.mine ? 4 : 0)
                height: 4
                clip: true
                Rectangle { width: parent.width; height: 32; radius: 16; color: card.categoryColor }
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.topMargin: 20
            anchors.bottomMargin: 18
            spacing: 6
            Flow {
                Layout.fillWidth: true
                spacing: 6
                GlassTag { text: card.categoryName; fill: ThemeColors.fillUnderText(card.categoryColor) }
                GlassTag { visible: !!card.m.levelName; text: card.m.levelName || ""; fill: ThemeColors.surface2; color: pal.windowText }
                GlassTag {
                    visible: card.mine
                    text: qsTr("Your plan · week %1").arg(page.p.currentWeek || 1)
                    fill: pal.highlight
                    color: pal.highlightedText
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: card.m.name || ""
                textFormat: Text.PlainText
                font.pointSize: ThemeColors.fontHeadline
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: card.m.summary || ""
                textFormat: Text.PlainText
                color: ThemeColors.mutedText
                wrapMode: Text.Wrap
                lineHeight: 1.1
            }
            Row {
                visible: card.load.length > 0
                Layout.topMargin: 6
                Layout.preferredHeight: 34
                spacing: 5
                Repeater {
                    model: card.load
                    delegate: Rectangle {
                        required property var modelData
                        anchors.bottom: parent.bottom
                        width: card.load.length > 10 ? 10 : 14
                        height: card.loadMax > 0 ? Math.max(4, modelData / card.loadMax * 34) : 4
                        radius: 3
                        color: Qt.rgba(card.categoryColor.r, card.categoryColor.g, card.categoryColor.b,
                                       modelData < card.loadMax / 2 ? 0.35 : 0.7)
                    }
                }
            }
            Item { Layout.fillHeight: true; Layout.minimumHeight: 4 }
            Label {
                objectName: "planFacts"
                Layout.fillWidth: true
                textFormat: Text.StyledText
                color: ThemeColors.mutedText
                font.pointSize: ThemeColors.fontCaption
                wrapMode: Text.Wrap
                text: [qsTr("%1 week(s)", "", card.m.weeks || 0).arg("<b>" + (card.m.weeks || 0) + "</b>"),
                       qsTr("%1 ride(s) / week", "", card.m.ridesPerWeek || 0).arg("<b>" + (card.m.ridesPerWeek || 0) + "</b>"),
                       card.m.hoursText ? String(card.m.hoursText).replace(/&/g, "&amp;").replace(/</g, "&lt;") : ""]
                      .filter(x => !!x).join("  ·  ")
            }
            SoftButton {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("View plan")
                onClicked: page.t.openPlan(card.m.slug)
            }
        }
    }

    // ---- the page column ------------------------------------------------

    ColumnLayout {
        id: pageColumn
        anchors.fill: parent
        visible: !page.planOpen
        spacing: 0
        readonly property bool fullWidth: page.shown === "workouts" && page.height < 600

        Pane {
            id: headerPane
            Layout.fillWidth: true
            padding: 0
            background: null
            font.family: "Inter"
            readonly property bool fullWidth: pageColumn.fullWidth
            implicitHeight: header.implicitHeight + (fullWidth ? 10 : 30)

            ColumnLayout {
                id: header
                width: headerPane.fullWidth ? headerPane.width - 24 : Math.min(headerPane.width - 64, 1400)
                x: (headerPane.width - width) / 2
                y: headerPane.fullWidth ? 8 : 26
                spacing: 14

                RowLayout {
                    visible: !headerPane.fullWidth
                    Layout.fillWidth: true
                    spacing: 16
                    Label {
                        text: qsTr("Training")
                        font.pointSize: ThemeColors.fontHeroLarge
                        font.bold: true
                    }
                    CalmBusyIndicator {
                        Layout.preferredWidth: 26
                        Layout.preferredHeight: 26
                        running: !!page.t && (page.t.loading || page.t.busy)
                        visible: running
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        textFormat: Text.StyledText
                        color: ThemeColors.mutedText
                        text: qsTr("Workouts scale to your FTP: %1").arg("<b>" + (page.t ? page.t.ftp : 0) + " W</b>")
                    }
                    Label {
                        text: qsTr("Change")
                        color: ThemeColors.accentText
                        font.weight: Font.Medium
                        font.underline: changeArea.containsMouse
                        MouseArea {
                            id: changeArea
                            anchors.fill: parent
                            anchors.margins: -6
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: page.settingsRequested("rider")
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Row {
                        spacing: 26
                        Tab {
                            visible: page.hasPlan
                            text: qsTr("My plan")
                            current: page.shown === "mine"
                            onClicked: page.section = "mine"
                        }
                        Tab {
                            text: qsTr("Plans")
                            current: page.shown === "plans"
                            onClicked: page.section = "plans"
                        }
                        Tab {
                            text: qsTr("Workouts")
                            current: page.shown === "workouts"
                            count: page.t && page.t.workouts && page.t.workouts.length > 0 ? String(page.t.workouts.length) : ""
                            onClicked: page.section = "workouts"
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ThemeColors.hairline }
                }

                // Nobody signed in: nothing is asked for, and the page says why.
                RowLayout {
                    objectName: "signInRow"
                    visible: !!page.account && page.account.signedIn === false
                    Layout.fillWidth: true
                    spacing: 12
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: qsTr("Sign in to follow a training plan and see your sessions.")
                        color: ThemeColors.mutedText
                    }
                    SoftButton {
                        objectName: "trainingSignInButton"
                        text: qsTr("Sign in")
                        onClicked: page.account.requestSignIn()
                    }
                }
                RowLayout {
                    objectName: "failureRow"
                    visible: !!page.t && page.t.failed
                    Layout.fillWidth: true
                    spacing: 12
                    Label {
                        objectName: "failureText"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: page.offline ? qsTr("You're offline. Your training loads once you're connected.")
                                           : qsTr("Training couldn't be loaded.")
                        color: ThemeColors.mutedText
                    }
                    SoftButton { objectName: "trainingRetry"; text: qsTr("Try again"); onClicked: page.t.refresh() }
                }
                RowLayout {
                    visible: !!page.t && page.t.actionError !== ""
                    Layout.fillWidth: true
                    spacing: 12
                    Label {
                        Layout.fillWidth: true
                        text: page.t ? page.t.actionError : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: ThemeColors.error
                    }
                    SoftButton { ghost: true; text: qsTr("OK"); onClicked: page.t.clearActionError() }
                }
            }
        }

        TrainingWorkoutsPane {
            visible: page.shown === "workouts"
            t: page.t
            refusedFilesMessage: page.account ? page.account.refusedFilesMessage : ""
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: pageColumn.fullWidth ? Number.POSITIVE_INFINITY : 1400
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: pageColumn.fullWidth ? 6 : 32
            Layout.rightMargin: pageColumn.fullWidth ? 6 : 32
            Layout.topMargin: pageColumn.fullWidth ? 0 : 6
            Layout.bottomMargin: pageColumn.fullWidth ? 6 : 28
        }

        ScrollView {
            id: scroll
            visible: page.shown !== "workouts"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            font.family: "Inter"

            Item {
                width: scroll.availableWidth
                implicitHeight: content.implicitHeight + 40

                ColumnLayout {
                    id: content
                    width: Math.min(parent.width - 64, 1400)
                    x: (parent.width - width) / 2
                    y: 0
                    spacing: 16

                    QtObject {
                        id: plansGrid
                        readonly property int columns: content.width >= 1000 ? 3 : content.width >= 640 ? 2 : 1
                        readonly property int spacing: 20
                        readonly property real cardWidth: (content.width - (columns - 1) * spacing) / columns
                    }

                    // My plan
                    ColumnLayout {
                        id: mine
                        visible: page.shown === "mine" && page.hasPlan
                        Layout.fillWidth: true
                        spacing: 28
                        readonly property bool wide: content.width >= 1000
                        readonly property bool showToday: page.hasNext && page.p.completed !== true

                        CalmCard {
                            Layout.fillWidth: true
                            visible: page.p.completed === true
                            pad: 28
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                // The icon font's confetti: the party emoji has no glyph in most fonts.
                                Text {
                                    Layout.alignment: Qt.AlignTop
                                    text: "\uEE46"
                                    textFormat: Text.PlainText
                                    font.family: "tabler-icons"
                                    font.pixelSize: finishedTitle.fontInfo.pixelSize + 4
                                    color: ThemeColors.accentText
                                }
                                Label {
                                    id: finishedTitle
                                    Layout.fillWidth: true
                                    text: qsTr("You finished %1!").arg(page.p.name || "")
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    font.pointSize: ThemeColors.fontDisplaySmall
                                    wrapMode: Text.Wrap
                                }
                            }
                            Label {
                                objectName: "finishedSessions"
                                Layout.fillWidth: true
                                text: qsTr("%1 of %n session(s) done. Great work -- ready for the next one?", "", page.p.total || 0)
                                      .arg(page.p.done || 0)
                                color: ThemeColors.mutedText
                                wrapMode: Text.Wrap
                            }
                            PrimaryButton {
                                Layout.topMargin: 8
                                Layout.preferredHeight: 44
                                text: qsTr("Choose your next plan")
                                onClicked: page.section = "plans"
                            }
                        }

                        GridLayout {
                            visible: page.p.completed !== true
                            Layout.fillWidth: true
                            columns: mine.wide ? 2 : 1
                            columnSpacing: 24
                            rowSpacing: 16

                            CalmCard {
                                Layout.fillWidth: true
                                id: todayCard
                                visible: mine.showToday
                                Layout.alignment: Qt.AlignTop
                                pad: 28
                                radius: 22
                                spacing: 0
                                RowLayout {
                                    spacing: 10
                                    StatusBadge {
                                        tint: pal.highlight
                                        text: (page.next.isToday ? qsTr("Today · %1") : qsTr("Next · %1")).arg(page.next.dayText || "")
                                    }
                                    RoleTag { text: page.next.roleText || ""; roleId: page.next.role || 0 }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 12
                                    text: Names.unbroken(page.next.name)
                                    textFormat: Text.PlainText
                                    font.pointSize: ThemeColors.fontHeroLarge
                                    font.bold: true
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                    visible: text !== ""
                                    text: page.next.summary || page.next.typeName || ""
                                    textFormat: Text.PlainText
                                    font.pointSize: ThemeColors.fontCallout
                                    color: ThemeColors.mutedText
                                    wrapMode: Text.Wrap
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 18
                                    spacing: 34
                                    Stat { value: page.next.durationText || ""; label: qsTr("Time") }
                                    Stat { visible: (page.next.tss || 0) > 0; value: String(Math.round(page.next.tss || 0)); label: qsTr("TSS") }
                                    Stat { visible: !!page.next.ifText; value: page.next.ifText || ""; label: qsTr("Intensity") }
                                    Stat {
                                        visible: (page.next.maxPower || 0) > 1 && !!page.t && page.t.ftp > 0
                                        value: String(page.next.maxPower || 0)
                                        unit: "W"
                                        label: qsTr("Hardest effort · %1% FTP")
                                               .arg(page.t && page.t.ftp > 0 ? Math.round(100 * (page.next.maxPower || 0) / page.t.ftp) : 0)
                                    }
                                }
                                Item {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 20
                                    Layout.preferredHeight: 170
                                    Graph {
                                        id: todayGraph
                                        anchors.fill: parent
                                        row: page.next
                                        raised: true
                                        ftpLineColor: ThemeColors.ftpLine
                                    }
                                    Label {
                                        visible: todayGraph.ftp > 0 && todayGraph.scaleTop > 0
                                        anchors.right: parent.right
                                        y: parent.height - parent.height * todayGraph.ftp / Math.max(1, todayGraph.scaleTop) - height - 3
                                        text: qsTr("FTP %1 W").arg(todayGraph.ftp)
                                        color: ThemeColors.mutedText
                                        font.pointSize: ThemeColors.fontTiny
                                        leftPadding: 6; rightPadding: 6; topPadding: 1; bottomPadding: 1
                                        background: Rectangle { radius: 5; color: ThemeColors.veil }
                                    }
                                }
                                Label {
                                    readonly property string trimmed: String(page.next.description || "").trim()
                                    Layout.fillWidth: true
                                    Layout.topMargin: 16
                                    visible: trimmed !== "" && trimmed !== String(page.next.summary || "").trim()
                                    text: SafeMarkdown.withoutHtmlOrPictures(page.next.description)
                                    textFormat: Text.MarkdownText
                                    color: ThemeColors.mutedText
                                    font.family: "Inter"
                                    font.pointSize: ThemeColors.fontBodyLarge
                                    wrapMode: Text.Wrap
                                    onLinkActivated: function (link) { if (page.t) page.t.openUrl(link) }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 20
                                    spacing: 6
                                    PrimaryButton {
                                        Layout.preferredWidth: 190
                                        Layout.preferredHeight: 46
                                        text: qsTr("Choose a Ride")
                                        enabled: !!page.t && !page.t.busy && !!page.next.key
                                        onClicked: page.t.rideSession(page.next.userSessionID)
                                    }
                                    Item { Layout.fillWidth: true }
                                    SoftButton {
                                        ghost: true
                                        glyph: "\ueb30"
                                        text: qsTr("Done outdoors")
                                        enabled: !!page.t && !page.t.busy
                                        onClicked: page.confirmOutdoors(page.next.userSessionID, page.next.name)
                                    }
                                    SoftButton {
                                        ghost: true
                                        glyph: "\ued49"
                                        text: qsTr("Skip")
                                        enabled: !!page.t && !page.t.busy
                                        onClicked: page.t.skipSession(page.next.userSessionID)
                                    }
                                }
                            }

                            ColumnLayout {
                                Layout.alignment: Qt.AlignTop
                                Layout.fillWidth: !(mine.wide && mine.showToday)
                                Layout.preferredWidth: mine.wide && mine.showToday ? 400 : -1
                                Layout.maximumWidth: mine.wide && mine.showToday ? 400 : Number.POSITIVE_INFINITY
                                spacing: 16

                                CalmCard {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    RowLayout {
                                        spacing: 7
                                        Rectangle {
                                            implicitWidth: 8; implicitHeight: 8; radius: 4
                                            color: page.p.color || ThemeColors.faintText
                                        }
                                        Label {
                                            text: page.joined([page.p.categoryName, page.p.levelName])
                                            textFormat: Text.PlainText
                                            color: ThemeColors.mutedText
                                            font.weight: Font.Medium
                                        }
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        Layout.topMargin: 10
                                        text: page.p.name || ""
                                        textFormat: Text.PlainText
                                        font.pointSize: ThemeColors.fontTitleSmall
                                        font.weight: Font.DemiBold
                                        wrapMode: Text.Wrap
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        Layout.topMargin: 4
                                        text: qsTr("Week %1 of %2").arg(page.p.currentWeek || 1).arg(page.p.weeks || 1)
                                              + "  ·  " + (page.p.startText || "") + " – " + (page.p.endText || "")
                                        color: ThemeColors.mutedText
                                        wrapMode: Text.Wrap
                                    }
                                    ProgressStrip {
                                        Layout.fillWidth: true
                                        Layout.topMargin: 16
                                        implicitHeight: 6
                                        progress: page.p.progress || 0
                                        fillColor: pal.highlight
                                    }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        Layout.topMargin: 8
                                        Label {
                                            objectName: "planSessions"
                                            Layout.fillWidth: true
                                            textFormat: Text.StyledText
                                            text: qsTr("%1 of %n session(s) done", "", page.p.total || 0).arg("<b>" + (page.p.done || 0) + "</b>")
                                            color: ThemeColors.mutedText
                                            font.pointSize: ThemeColors.fontCaption
                                        }
                                        Label {
                                            objectName: "planMissed"
                                            text: page.joined([(page.p.missed || 0) > 0 ? qsTr("%1\u00a0missed").arg(page.p.missed) : "",
                                                               (page.p.skipped || 0) > 0 ? qsTr("%1\u00a0skipped").arg(page.p.skipped) : ""])
                                            color: ThemeColors.mutedText
                                            font.pointSize: ThemeColors.fontCaption
                                        }
                                    }
                                    RowLayout {
                                        Layout.topMargin: 18
                                        spacing: 8
                                        visible: !page.cardConfirmLeave
                                        SoftButton { text: qsTr("Plan settings"); onClicked: settingsSheet.open() }
                                        SoftButton {
                                            visible: !!page.p.slug
                                            ghost: true
                                            text: qsTr("About this plan")
                                            onClicked: page.t.openPlan(page.p.slug)
                                        }
                                        SoftButton {
                                            ghost: true
                                            text: qsTr("Leave plan")
                                            textColor: page.leaveRed
                                            onClicked: page.cardConfirmLeave = true
                                        }
                                    }
                                    RowLayout {
                                        Layout.topMargin: 18
                                        spacing: 8
                                        visible: page.cardConfirmLeave
                                        Label { text: qsTr("Leave this plan?"); font.weight: Font.DemiBold }
                                        SoftButton {
                                            fill: "#d63939"
                                            text: qsTr("Leave")
                                            enabled: !!page.t && !page.t.busy
                                            onClicked: {
                                                page.cardConfirmLeave = false
                                                page.t.stopPlan()
                                            }
                                        }
                                        SoftButton { ghost: true; text: qsTr("Cancel"); onClicked: page.cardConfirmLeave = false }
                                    }
                                }

                                CalmCard {
                                    Layout.fillWidth: true
                                    visible: page.weekStrip.length === 7
                                    spacing: 0
                                    Label { text: qsTr("This week"); font.weight: Font.DemiBold; color: ThemeColors.mutedText }
                                    // In a positioner, as the weeks' rows are; the days share the width.
                                    Row {
                                        objectName: "weekStrip"
                                        Layout.fillWidth: true
                                        width: parent ? parent.width : 0
                                        Layout.topMargin: 12
                                        function cellWidth(i) { return PixelShares.cellWidth(width, page.weekStrip.length, 0, i) }
                                        Repeater {
                                            model: page.weekStrip
                                            delegate: ColumnLayout {
                                                id: day
                                                required property var modelData
                                                readonly property var s: modelData.s
                                                readonly property string dayState: !s ? "rest" : s.status === "completed" ? "done"
                                                    : s.status === "missed" ? "missed" : s.status === "skipped" ? "skipped"
                                                    : page.pct(s) >= 0 ? "part" : modelData.isToday ? "today" : "planned"
                                                required property int index
                                                readonly property var strip: parent
                                                width: strip ? strip.cellWidth(day.index) : 0
                                                spacing: 5
                                                Label {
                                                    Layout.alignment: Qt.AlignHCenter
                                                    text: day.modelData.name
                                                    color: day.modelData.isToday ? ThemeColors.accentText : ThemeColors.faintText
                                                    font.weight: day.modelData.isToday ? Font.DemiBold : Font.Normal
                                                    font.pointSize: ThemeColors.fontFootnote
                                                }
                                                Rectangle {
                                                    id: dayRing
                                                    Layout.alignment: Qt.AlignHCenter
                                                    implicitWidth: 34; implicitHeight: 34; radius: 17
                                                    readonly property color faintRing: ThemeColors.dayRing
                                                    readonly property color doneFill: Qt.rgba(0.247, 0.749, 0.498, 0.16)
                                                    color: day.dayState === "done" ? doneFill
                                                         : day.dayState === "today" ? pal.highlight : "transparent"
                                                    border.width: day.dayState === "missed" || day.dayState === "skipped" ? 1
                                                                : day.dayState === "part" || day.dayState === "planned" ? 1.5 : 0
                                                    border.color: day.dayState === "missed" ? Qt.rgba(0.898, 0.282, 0.302, 0.6)
                                                                : day.dayState === "part" ? page.amber : faintRing
                                                    Rectangle {
                                                        visible: day.dayState === "rest"
                                                        anchors.centerIn: parent
                                                        width: 5; height: 5; radius: 2.5
                                                        color: ThemeColors.surface2
                                                    }
                                                    Label {
                                                        anchors.centerIn: parent
                                                        visible: day.dayState !== "rest" && day.dayState !== "planned"
                                                        text: day.dayState === "done" ? "✓" : day.dayState === "part" ? page.pct(day.s) + "%"
                                                            : day.dayState === "today" ? String(day.modelData.dayNum) : "–"
                                                        color: day.dayState === "done" ? ThemeColors.readableOn(ThemeColors.success, dayRing.doneFill) : day.dayState === "missed" ? ThemeColors.readable(page.red)
                                                             : day.dayState === "part" ? ThemeColors.readable(page.amber) : day.dayState === "today" ? pal.highlightedText
                                                             : ThemeColors.mutedText
                                                        font.weight: day.dayState === "part" || day.dayState === "today" ? Font.DemiBold : Font.Normal
                                                        font.pointSize: (day.dayState === "part"  ? ThemeColors.fontMicro : ThemeColors.fontBody)
                                                    }
                                                    HoverHandler { id: ringHover; enabled: !!day.s }
                                                    ToolTip.visible: ringHover.hovered && !!day.s
                                                    ToolTip.delay: 300
                                                    ToolTip.text: day.s ? (day.s.name || "") + (day.s.statusText ? " · " + day.s.statusText : "") : ""
                                                }
                                                Label {
                                                    Layout.alignment: Qt.AlignHCenter
                                                    text: String(day.modelData.dayNum)
                                                    color: day.modelData.isToday ? ThemeColors.accentText : ThemeColors.faintText
                                                    font.weight: day.modelData.isToday ? Font.DemiBold : Font.Normal
                                                    font.pointSize: ThemeColors.fontFootnote
                                                }
                                            }
                                        }
                                    }
                                    Rectangle {
                                        visible: nextLine.visible
                                        Layout.fillWidth: true
                                        Layout.topMargin: 16
                                        implicitHeight: 1
                                        color: ThemeColors.hairline
                                    }
                                    Label {
                                        id: nextLine
                                        Layout.fillWidth: true
                                        Layout.topMargin: 12
                                        visible: page.next.isToday === true && !!page.afterToday
                                        textFormat: Text.StyledText
                                        text: page.afterToday ? qsTr("Next: %1 · %2").arg("<b>" + page.afterToday.dayText + "</b>")
                                                                .arg(String(page.afterToday.name || "").replace(/&/g, "&amp;").replace(/</g, "&lt;")) : ""
                                        color: ThemeColors.mutedText
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }

                        // The schedule: past weeks fold to one line each.
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 16
                            Label {
                                text: qsTr("Schedule")
                                font.pointSize: ThemeColors.fontTitle
                                font.weight: Font.DemiBold
                            }
                            CalmCard {
                                id: pastCard
                                Layout.fillWidth: true
                                readonly property var pastWeeks: page.sched.filter(w => page.weekIsPast(w))
                                visible: pastWeeks.length > 0
                                pad: 0
                                spacing: 0
                                Item { implicitHeight: 6 }
                                // In a positioner, as the weeks' rows are.
                                Column {
                                    objectName: "pastWeekRows"
                                    Layout.fillWidth: true
                                    width: parent ? parent.width : 0
                                    Repeater {
                                        model: pastCard.pastWeeks
                                        delegate: ColumnLayout {
                                            id: fold
                                            required property var modelData
                                            required property int index
                                            readonly property bool open: page.openWeeks[modelData.week] === true
                                            x: 22
                                            width: parent ? parent.width - 2 * 22 : 0
                                            spacing: 0
                                            Rectangle { visible: fold.index > 0; Layout.fillWidth: true; implicitHeight: 1; color: ThemeColors.hairline }
                                            AbstractButton {
                                                Layout.fillWidth: true
                                                implicitHeight: 46
                                                onClicked: page.toggleWeek(fold.modelData.week)
                                                contentItem: RowLayout {
                                                    objectName: "pastWeekHeader"
                                                    spacing: 18
                                                    Label { Layout.preferredWidth: 70; text: qsTr("Week %1").arg(fold.modelData.week); font.weight: Font.DemiBold }
                                                    Label { Layout.preferredWidth: 130; visible: !page.narrowSchedule; text: page.weekRange(fold.modelData); color: ThemeColors.mutedText }
                                                    Row {
                                                        spacing: 5
                                                        Repeater {
                                                            model: page.sessionsOf(fold.modelData)
                                                            delegate: Rectangle {
                                                                required property var modelData
                                                                width: 9; height: 9; radius: 4.5
                                                                color: page.dotColor(modelData)
                                                            }
                                                        }
                                                    }
                                                    Label {
                                                        text: qsTr("%1 of %2 done").arg(page.weekDone(fold.modelData)).arg(page.sessionsOf(fold.modelData).length)
                                                        color: ThemeColors.mutedText
                                                    }
                                                    Item { Layout.fillWidth: true }
                                                    Label {
                                                        visible: !page.narrowSchedule
                                                        text: page.hoursOf(page.weekSeconds(fold.modelData)) + "  ·  " + qsTr("TSS %1").arg(page.weekTss(fold.modelData))
                                                        color: ThemeColors.mutedText
                                                    }
                                                    CalmChevron { color: ThemeColors.faintText; up: fold.open }
                                                }
                                            }
                                            WeekRows {
                                                visible: fold.open
                                                week: fold.modelData
                                                Layout.bottomMargin: 8
                                            }
                                        }
                                    }
                                }
                                Item { implicitHeight: 6 }
                            }
                            // In a positioner, as the weeks' rows are.
                            Column {
                                objectName: "comingWeekCards"
                                Layout.fillWidth: true
                                width: parent ? parent.width : 0
                                visible: comingWeeks.count > 0
                                spacing: 16
                                Repeater {
                                    id: comingWeeks
                                    model: page.sched.filter(w => !page.weekIsPast(w))
                                    delegate: CalmCard {
                                        id: weekCard
                                        width: parent ? parent.width : 0
                                        required property var modelData
                                        spacing: 6
                                        // The header's row stands in an item, not straight in the card's
                                        // column: Qt 6.4 does not arrange a layout again that is inside
                                        // another when one of its items shows while its size stays the
                                        // same, as the totals show once the schedule widens.
                                        Item {
                                            Layout.fillWidth: true
                                            implicitWidth: weekHeader.implicitWidth
                                            implicitHeight: weekHeader.implicitHeight
                                            RowLayout {
                                                id: weekHeader
                                                objectName: "comingWeekHeader"
                                                width: parent.width
                                                height: parent.height
                                                spacing: 14
                                                Label {
                                                    text: qsTr("Week %1").arg(weekCard.modelData.week)
                                                    font.pointSize: ThemeColors.fontLead
                                                    font.weight: Font.DemiBold
                                                }
                                                Label { text: page.weekRange(weekCard.modelData); color: ThemeColors.mutedText }
                                                Item { Layout.fillWidth: true }
                                                Label {
                                                    visible: !page.narrowSchedule
                                                    readonly property int rides: page.sessionsOf(weekCard.modelData).length
                                                    text: QuantityTexts.rideCount(rides) + "  ·  "
                                                          + page.hoursOf(page.weekSeconds(weekCard.modelData)) + "  ·  "
                                                          + qsTr("TSS %1").arg(page.weekTss(weekCard.modelData))
                                                    color: ThemeColors.mutedText
                                                }
                                            }
                                        }
                                        WeekRows { week: weekCard.modelData }
                                    }
                                }
                            }
                        }
                    }

                    // Plans
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        visible: page.shown === "plans" && !!page.t && page.t.categories.length > 0
                        CategoryChip {
                            text: qsTr("All plans")
                            selected: page.planCategory < 0
                            onClicked: page.planCategory = -1
                        }
                        Repeater {
                            model: page.t ? page.t.categories : []
                            delegate: CategoryChip {
                                required property var modelData
                                text: modelData.name
                                dot: modelData.color
                                selected: page.planCategory === modelData.id
                                onClicked: page.planCategory = modelData.id
                            }
                        }
                    }
                    // In a positioner, as the weeks' rows are; 14 above the first block,
                    // and between the blocks the page's spacing and 14.
                    Column {
                        objectName: "categoryBlocks"
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        // No narrower than a block's cards, which the page's column then takes too.
                        Layout.minimumWidth: {
                            let widest = 0
                            for (let i = 0; i < children.length; ++i)
                                widest = Math.max(widest, children[i].implicitWidth)
                            return widest
                        }
                        Layout.topMargin: 14
                        visible: categoryBlocks.count > 0
                        spacing: 16 + 14
                        Repeater {
                            id: categoryBlocks
                            model: page.shown === "plans" && page.t
                                   ? page.t.categories.filter(c => page.planCategory < 0 || c.id === page.planCategory) : []
                            delegate: ColumnLayout {
                                id: block
                                required property var modelData
                                width: parent ? parent.width : 0
                                spacing: 14
                                Rectangle {
                                    Layout.fillWidth: true
                                    implicitHeight: 52
                                    radius: 14
                                    color: ThemeColors.surface
                                    clip: true
                                    Rectangle {
                                        width: 19
                                        height: parent.height
                                        radius: 14
                                        color: block.modelData.color
                                        Rectangle { x: 5; width: 14; height: parent.height; color: page.color }
                                        Rectangle { x: 5; width: 14; height: parent.height; color: ThemeColors.surface }
                                    }
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 22
                                        anchors.rightMargin: 18
                                        spacing: 14
                                        Label {
                                            text: block.modelData.name
                                            textFormat: Text.PlainText
                                            font.capitalization: Font.AllUppercase
                                            font.bold: true
                                            font.letterSpacing: 1
                                            font.pointSize: ThemeColors.fontLead
                                            color: ThemeColors.readable(block.modelData.color)
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            visible: content.width > 700
                                            text: block.modelData.blurb || ""
                                            textFormat: Text.PlainText
                                            color: ThemeColors.mutedText
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                                Grid {
                                    objectName: "planCards"
                                    Layout.fillWidth: true
                                    width: parent ? parent.width : 0
                                    columns: plansGrid.columns
                                    columnSpacing: plansGrid.spacing
                                    rowSpacing: plansGrid.spacing
                                    // A row is as tall as its tallest card, and every card of it that
                                    // tall; a card's cell is as wide as the card, up to a whole pixel,
                                    // as a layout sets them.
                                    readonly property real cardWidth: plansGrid.cardWidth
                                    readonly property real cellWidth: Math.ceil(cardWidth)
                                    function rowHeight(row) {
                                        let tallest = 0
                                        let shown = 0
                                        for (let i = 0; i < children.length; ++i) {
                                            if (children[i] === cards)
                                                continue
                                            if (Math.floor(shown / columns) === row)
                                                tallest = Math.max(tallest, children[i].implicitHeight)
                                            ++shown
                                        }
                                        return Math.ceil(tallest)
                                    }
                                    Repeater {
                                        id: cards
                                        model: block.modelData.plans
                                        // A card keeps its own width in a cell that stands at a whole pixel.
                                        delegate: Item {
                                            id: planCell
                                            required property var modelData
                                            required property int index
                                            readonly property var grid: parent
                                            width: grid ? grid.cellWidth : 0
                                            height: grid ? grid.rowHeight(Math.floor(index / grid.columns)) : 0
                                            implicitHeight: planCard.implicitHeight
                                            PlanCard {
                                                id: planCard
                                                modelData: planCell.modelData
                                                width: planCell.grid ? planCell.grid.cardWidth : 0
                                                height: parent.height
                                                categoryColor: block.modelData.color
                                                categoryName: block.modelData.name
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Label {
                        visible: page.shown === "plans" && !!page.t && page.t.categories.length === 0 && !page.t.loading
                        text: qsTr("Training plans are on their way.")
                        color: ThemeColors.mutedText
                    }
                }
            }
        }
    }

    // The plan settings sheet: it edits copies and sends only on Save.
    Popup {
        id: settingsSheet
        objectName: "settingsSheet"
        parent: page
        anchors.centerIn: parent
        width: Math.min(600, page.width - 32)
        padding: 28
        modal: true
        dim: true
        focus: true
        font.family: "Inter"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        readonly property int minDays: page.p.minDays || 1
        Overlay.modal: Rectangle { color: ThemeColors.modalScrim }
        background: Rectangle {
            radius: 22
            color: ThemeColors.menuPanel
            border.width: 1
            border.color: ThemeColors.hairline
        }
        onAboutToShow: {
            const plan = page.t ? page.t.myPlan : null
            page.settingDays = plan && plan.trainingDays ? plan.trainingDays.slice() : []
            page.settingPolicy = plan && plan.missedPolicy ? plan.missedPolicy : "skip"
            page.confirmLeave = false
        }
        contentItem: ColumnLayout {
            spacing: 0
            Label {
                text: qsTr("Plan settings")
                font.pointSize: ThemeColors.fontTitleLarge
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: (page.p.name || "") + "  ·  " + qsTr("Week %1 of %2").arg(page.p.currentWeek || 1).arg(page.p.weeks || 1)
                textFormat: Text.PlainText
                color: ThemeColors.mutedText
                wrapMode: Text.Wrap
            }
            Label { Layout.topMargin: 22; text: qsTr("Training days"); font.weight: Font.DemiBold; color: ThemeColors.mutedText }
            TrainingDayPicker {
                Layout.fillWidth: true
                Layout.topMargin: 10
                names: page.t ? page.t.dayNames() : ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
                days: page.settingDays
                accent: pal.highlight
                onPicked: function (newDays) { page.settingDays = newDays }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("Pick at least %1. New days move your upcoming sessions, starting today.").arg(settingsSheet.minDays)
                color: ThemeColors.faintText
                font.pointSize: ThemeColors.fontSmall
                wrapMode: Text.Wrap
            }
            Label { Layout.topMargin: 22; text: qsTr("If you miss a session"); font.weight: Font.DemiBold; color: ThemeColors.mutedText }
            RadioCard {
                Layout.topMargin: 10
                title: qsTr("Move on")
                detail: qsTr("The plan keeps its dates and ends on time.")
                selected: page.settingPolicy !== "keep"
                onClicked: page.settingPolicy = "skip"
            }
            RadioCard {
                Layout.topMargin: 8
                title: qsTr("Keep every session")
                detail: qsTr("Missed sessions move to your next training days.")
                selected: page.settingPolicy === "keep"
                onClicked: page.settingPolicy = "keep"
            }
            RowLayout {
                visible: !page.confirmLeave
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 8
                SoftButton { ghost: true; text: qsTr("Leave plan"); textColor: page.leaveRed; onClicked: page.confirmLeave = true }
                Item { Layout.fillWidth: true }
                SoftButton { ghost: true; text: qsTr("Cancel"); onClicked: settingsSheet.close() }
                PrimaryButton {
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 40
                    text: qsTr("Save")
                    enabled: !!page.t && !page.t.busy && page.settingDays.length >= settingsSheet.minDays
                    onClicked: {
                        page.t.saveSettings(page.settingPolicy, page.settingDays)
                        settingsSheet.close()
                    }
                }
            }
            RowLayout {
                visible: page.confirmLeave
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 8
                Label { text: qsTr("Leave this plan?") }
                SoftButton {
                    fill: "#d63939"
                    text: qsTr("Leave")
                    enabled: !!page.t && !page.t.busy
                    onClicked: {
                        page.confirmLeave = false
                        settingsSheet.close()
                        page.t.stopPlan()
                    }
                }
                SoftButton { ghost: true; text: qsTr("Cancel"); onClicked: page.confirmLeave = false }
                Item { Layout.fillWidth: true }
            }
        }
    }

    // The plan opened in place; the page under it keeps its tab and place.
    TrainingPlanView {
        objectName: "trainingPlanView"
        anchors.fill: parent
        visible: page.planOpen
        t: page.t
        onMyPlanRequested: page.section = "mine"
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira
import "SafeMarkdown.js" as SafeMarkdown
import "PixelShares.js" as PixelShares

// One training plan opened in place over the Training page: what it is, its
// load week by week, its workouts, and the card that starts it. The plan and
// the actions are the back-end's; the view keeps only the rider's start
// choices, which every opened plan seeds afresh.
Rectangle {
    id: view

    // Typed loosely: the Training page's back-end, or a stand-in with the same members.
    property var t: null
    signal myPlanRequested()

    readonly property var pl: t && t.plan ? t.plan : ({})
    readonly property bool hasPlan: !!t && !!t.plan && Object.keys(t.plan).length > 0
    readonly property var weeks: t && t.planWeeks ? t.planWeeks : []
    readonly property real loadMax: weeks.reduce((m, w) => Math.max(m, (w && w.tss) || 0), 0)
    // A plan without weeks has no figures to show and nothing to start; the
    // back-end says why it cannot start.
    readonly property bool noWeeks: hasPlan && weeks.length === 0
    readonly property bool startable: hasPlan && pl.startable !== false
    readonly property bool onAPlan: !!t && !!t.myPlan && Object.keys(t.myPlan).length > 0
                                    && t.myPlan.completed !== true

    // The rider's start choices.
    property int startOffset: 0
    property var days: []
    property string policy: "skip"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    color: pal.window
    readonly property color ink: pal.windowText
    readonly property color accent: pal.highlight

    readonly property real columnWidth: Math.min(width - 64, 1400)
    readonly property real columnX: (width - columnWidth) / 2
    readonly property bool wide: columnWidth >= 1000
    readonly property int startWidth: 400

    // Fixed columns of the session rows; the name takes the rest, so the
    // columns line up from row to row and from week to week.
    readonly property int colNo: 24
    readonly property int colThumb: 120
    readonly property int colType: 100
    readonly property int colTime: 78
    readonly property int colTss: 44


    // Read from the back-end itself: a binding derived from the plan may not
    // have settled yet when the change arrives.
    function seed() {
        const p = t && t.plan ? t.plan : null
        startOffset = 0
        policy = "skip"
        days = p && p.defaultDays ? Array.from(p.defaultDays) : []
    }
    onTChanged: seed()
    Connections {
        target: view.t
        ignoreUnknownSignals: true
        function onPlanChanged() { view.seed() }
    }

    Shortcut {
        sequence: "Esc"
        enabled: view.visible
        onActivated: if (view.t) view.t.closePlan()
    }

    component RadioCard: AbstractButton {
        id: radio
        property string title: ""
        property string detail: ""
        property bool selected: false
        Layout.fillWidth: true
        leftPadding: 12
        rightPadding: 12
        topPadding: 11
        bottomPadding: 11
        focusPolicy: Qt.StrongFocus
        implicitHeight: implicitContentHeight + 22
        SystemPalette { id: radioPal; colorGroup: SystemPalette.Active }
        background: Rectangle {
            radius: 12
            color: ThemeColors.surface2
            border.color: ThemeColors.optionBorder
            border.width: radio.selected ? 1.5 : radio.visualFocus ? 2 : 0
        }
        contentItem: RowLayout {
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                implicitWidth: 18
                implicitHeight: 18
                radius: 9
                color: "transparent"
                border.width: radio.selected ? 5 : 1.5
                border.color: radio.selected
                              ? radioPal.highlight
                              : ThemeColors.faintText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: radio.title
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    color: radioPal.windowText
                    wrapMode: Text.WordWrap
                }
                Label {
                    Layout.fillWidth: true
                    text: radio.detail
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pointSize: ThemeColors.fontSmall
                    color: ThemeColors.mutedText
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    // A session's role in the plan as a coloured tag, brighter on a dark ground.
    component RoleTag: Label {
        id: tag
        property int roleId: 0
        readonly property bool darkTheme: tagPal.window.hslLightness < 0.5
        readonly property color tint: roleId === 1 ? "#f76707"
                                    : roleId === 4 ? "#ae3ec9"
                                    : roleId === 3 ? "#4299e1"
                                    : ThemeColors.mutedText
        visible: text !== ""
        textFormat: Text.PlainText
        leftPadding: 7
        rightPadding: 7
        topPadding: 1
        bottomPadding: 1
        font.family: "Inter"
        font.weight: Font.DemiBold
        font.pointSize: ThemeColors.fontTiny
        readonly property color chip: Qt.rgba(tint.r, tint.g, tint.b, darkTheme ? 0.2 : 0.14)
        // The tint as text, made to read on the page and on its own chip.
        color: ThemeColors.readableOn(darkTheme ? Qt.lighter(tint, 1.25) : tint, chip)
        SystemPalette { id: tagPal; colorGroup: SystemPalette.Active }
        background: Rectangle {
            radius: 6
            color: tag.chip
        }
    }

    component StartCard: CalmCard {
        id: startCard
        readonly property var v: view
        pad: 24
        radius: 22
        spacing: 0

        ColumnLayout {
            objectName: "onAPlanBlock"
            Layout.fillWidth: true
            visible: startCard.v.onAPlan
            spacing: 14
            Label {
                objectName: "onAPlanMessage"
                Layout.fillWidth: true
                text: startCard.v.onAPlan && startCard.v.t.myPlan.planID === startCard.v.pl.planID
                      ? qsTr("You're on this plan.")
                      : qsTr("You're on %1. One plan at a time keeps the load right -- finish or leave it in My plan to start this one.")
                            .arg(startCard.v.onAPlan ? startCard.v.t.myPlan.name || "" : "")
                textFormat: Text.PlainText
                font.family: "Inter"
                color: startCard.v.ink
                wrapMode: Text.WordWrap
            }
            SoftButton {
                font.family: "Inter"
                objectName: "myPlanButton"
                text: qsTr("My plan")
                onClicked: {
                    startCard.v.t.closePlan()
                    startCard.v.myPlanRequested()
                }
            }
        }

        ColumnLayout {
            objectName: "startForm"
            Layout.fillWidth: true
            visible: !startCard.v.onAPlan && !!startCard.v.t
            spacing: 0
            Label {
                text: qsTr("Start this plan")
                font.family: "Inter"
                font.pointSize: ThemeColors.fontHeadlineLarge
                font.weight: Font.DemiBold
                color: startCard.v.ink
            }
            Label {
                Layout.topMargin: 16
                text: qsTr("Start")
                font.family: "Inter"
                font.weight: Font.DemiBold
                color: ThemeColors.mutedText
            }
            Rectangle {
                Layout.topMargin: 8
                Layout.fillWidth: true
                implicitHeight: 46
                radius: 12
                color: ThemeColors.surface2
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    SettingsButton {
                        objectName: "earlierButton"
                        Layout.preferredWidth: 40
                        text: "‹"
                        leftPadding: 0
                        rightPadding: 0
                        font.pointSize: ThemeColors.fontHeadlineLarge
                        enabled: startCard.v.startOffset > 0
                        onClicked: startCard.v.startOffset = startCard.v.startOffset - 1
                    }
                    Label {
                        objectName: "startDate"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: startCard.v.t ? startCard.v.t.dateLabel(startCard.v.startOffset) : ""
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.weight: Font.Medium
                        color: startCard.v.ink
                        elide: Text.ElideRight
                    }
                    SettingsButton {
                        objectName: "laterButton"
                        Layout.preferredWidth: 40
                        text: "›"
                        leftPadding: 0
                        rightPadding: 0
                        font.pointSize: ThemeColors.fontHeadlineLarge
                        enabled: startCard.v.startOffset < 90
                        onClicked: startCard.v.startOffset = startCard.v.startOffset + 1
                    }
                }
            }
            Label {
                objectName: "daysLabel"
                Layout.topMargin: 18
                Layout.fillWidth: true
                text: qsTr("Training days · pick at least %1").arg(startCard.v.pl.ridesPerWeek || 1)
                font.family: "Inter"
                font.weight: Font.DemiBold
                color: ThemeColors.mutedText
                wrapMode: Text.WordWrap
            }
            TrainingDayPicker {
                objectName: "startDayPicker"
                Layout.topMargin: 8
                Layout.fillWidth: true
                names: (startCard.v.t ? startCard.v.t.dayNames() : ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"])
                       .map(n => String(n).slice(0, 2))
                minButtonWidth: 40
                accent: startCard.v.accent
                days: startCard.v.days
                onPicked: function (newDays) { startCard.v.days = newDays }
            }
            Label {
                Layout.topMargin: 18
                text: qsTr("If you miss a session")
                font.family: "Inter"
                font.weight: Font.DemiBold
                color: ThemeColors.mutedText
            }
            RadioCard {
                objectName: "moveOnChoice"
                Layout.topMargin: 8
                title: qsTr("Move on")
                detail: qsTr("Ends on time")
                selected: startCard.v.policy !== "keep"
                onClicked: startCard.v.policy = "skip"
            }
            RadioCard {
                objectName: "keepChoice"
                Layout.topMargin: 8
                title: qsTr("Keep every session")
                detail: qsTr("Moves to your next training day")
                selected: startCard.v.policy === "keep"
                onClicked: startCard.v.policy = "keep"
            }
            PrimaryButton {
                objectName: "startPlanButton"
                Layout.topMargin: 22
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                font.family: "Inter"
                font.pointSize: ThemeColors.fontLead
                text: "▶  " + qsTr("Start plan")
                enabled: !!startCard.v.t && !startCard.v.t.busy && startCard.v.startable
                         && startCard.v.days.length >= (startCard.v.pl.ridesPerWeek || 1)
                onClicked: startCard.v.t.startPlan(startCard.v.t.isoDate(startCard.v.startOffset), startCard.v.days, startCard.v.policy)
            }
            Label {
                objectName: "startBlockedReason"
                Layout.topMargin: 10
                Layout.fillWidth: true
                visible: startCard.v.hasPlan && !startCard.v.startable
                text: startCard.v.pl.startBlockedText || ""
                textFormat: Text.PlainText
                font.family: "Inter"
                color: ThemeColors.mutedText
                wrapMode: Text.WordWrap
            }
        }

        Label {
            objectName: "actionError"
            Layout.topMargin: 12
            Layout.fillWidth: true
            visible: !!startCard.v.t && !!startCard.v.t.actionError
            text: startCard.v.t ? startCard.v.t.actionError || "" : ""
            textFormat: Text.PlainText
            font.family: "Inter"
            color: ThemeColors.error
            wrapMode: Text.WordWrap
        }
    }

    ScrollView {
        id: scroll
        objectName: "planScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        font.family: "Inter"

        Item {
            width: scroll.availableWidth
            implicitHeight: column.implicitHeight + 56

            ColumnLayout {
                id: column
                objectName: "planColumn"
                x: view.columnX
                y: 24
                width: view.wide ? view.columnWidth - view.startWidth - 28 : view.columnWidth
                spacing: 0

                Label {
                    objectName: "backLink"
                    text: "‹  " + qsTr("Training plans")
                    font.family: "Inter"
                    font.pointSize: ThemeColors.fontBodyLarge
                    color: backArea.containsMouse ? pal.windowText : ThemeColors.mutedText
                    MouseArea {
                        id: backArea
                        anchors.fill: parent
                        anchors.margins: -6
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (view.t) view.t.closePlan()
                    }
                }
                CalmBusyIndicator {
                    objectName: "planBusy"
                    Layout.topMargin: 40
                    Layout.alignment: Qt.AlignHCenter
                    visible: !!view.t && !!view.t.planLoading
                    running: visible
                }
                Label {
                    objectName: "planFailedText"
                    Layout.topMargin: 24
                    visible: !!view.t && !!view.t.planFailed
                    text: qsTr("This plan couldn't be loaded.")
                    font.family: "Inter"
                    color: ThemeColors.mutedText
                }
                Row {
                    objectName: "categoryRow"
                    Layout.topMargin: 18
                    visible: view.hasPlan
                    spacing: 7
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: view.pl.color ? view.pl.color : ThemeColors.faintText
                    }
                    Label {
                        objectName: "categoryText"
                        text: [view.pl.categoryName, view.pl.levelName].filter(x => !!x).join(" · ")
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.weight: Font.Medium
                        color: ThemeColors.mutedText
                    }
                }
                RowLayout {
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    visible: view.hasPlan
                    spacing: 12
                    Label {
                        objectName: "planTitle"
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: view.pl.name || ""
                        textFormat: Text.PlainText
                        font.family: "Inter"
                        font.pointSize: ThemeColors.fontPoster
                        font.weight: Font.Bold
                        color: pal.windowText
                        wrapMode: Text.WordWrap
                    }
                    RideFlagButton {
                        objectName: "websiteButton"
                        visible: !!view.pl.websiteUrl
                        kind: "website"
                        size: 24
                        offColor: ThemeColors.faintText
                        onClicked: view.t.openUrl(view.pl.websiteUrl)
                    }
                    Item { Layout.fillWidth: true }
                }
                Label {
                    objectName: "planSummary"
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    visible: view.hasPlan && !!view.pl.summary
                    text: view.pl.summary || ""
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pointSize: ThemeColors.fontLeadLarge
                    color: ThemeColors.mutedText
                    wrapMode: Text.WordWrap
                }
                Flow {
                    objectName: "planNumbers"
                    Layout.topMargin: 22
                    Layout.fillWidth: true
                    visible: view.hasPlan && !view.noWeeks
                    spacing: 40
                    Stat { fontFamily: "Inter"; value: String(view.pl.weeks || 0); label: qsTr("Weeks") }
                    Stat { fontFamily: "Inter"; value: String(view.pl.ridesPerWeek || 0); label: qsTr("Rides / week") }
                    Stat {
                        fontFamily: "Inter"
                        objectName: "hoursStat"
                        readonly property string hours: String(view.pl.hoursText || "").split(" ")[0]
                        value: hours !== "" ? hours : "–"
                        unit: hours !== "" ? "h" : ""
                        label: qsTr("Per week")
                    }
                    Stat { fontFamily: "Inter"; value: String(view.pl.sessions || 0); label: qsTr("Workouts") }
                }
                Label {
                    objectName: "noWeeksText"
                    Layout.topMargin: 22
                    Layout.fillWidth: true
                    visible: view.noWeeks
                    text: qsTr("This plan has no weeks yet, so there are no rides, hours or workouts to show.")
                    textFormat: Text.PlainText
                    font.family: "Inter"
                    font.pointSize: ThemeColors.fontCallout
                    color: ThemeColors.mutedText
                    wrapMode: Text.WordWrap
                }
                StartCard {
                    objectName: "startCardNarrow"
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    visible: view.hasPlan && !view.wide
                }
                CalmCard {
                    objectName: "loadChart"
                    Layout.topMargin: 26
                    Layout.fillWidth: true
                    visible: view.hasPlan && view.weeks.length > 0 && view.loadMax > 0
                    pad: 20
                    spacing: 12
                    Label {
                        text: qsTr("Weekly load (TSS)")
                        font.family: "Inter"
                        color: ThemeColors.mutedText
                    }
                    // Rows a Repeater makes stand in a positioner, never straight in a
                    // layout: this Qt's layouts keep a dropped row until their next
                    // polish, and a new width before it arranges the row after it has
                    // gone. The weeks share the width.
                    Row {
                        objectName: "loadBars"
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        Layout.preferredHeight: 130
                        spacing: view.weeks.length > 8 ? 8 : 14
                        function cellWidth(i) { return PixelShares.cellWidth(width, view.weeks.length, spacing, i) }
                        Repeater {
                            model: view.weeks
                            delegate: Item {
                                id: loadWeek
                                required property var modelData
                                required property int index
                                readonly property var v: view
                                readonly property real tss: modelData.tss || 0
                                readonly property var bars: parent
                                width: bars ? bars.cellWidth(loadWeek.index) : 0
                                height: parent ? parent.height : 0
                                ColumnLayout {
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    spacing: 5
                                    Label {
                                        Layout.alignment: Qt.AlignHCenter
                                        text: String(Math.round(loadWeek.tss))
                                        font.family: "Inter"
                                        font.pointSize: ThemeColors.fontFootnote
                                        color: ThemeColors.mutedText
                                    }
                                    Canvas {
                                        id: bar
                                        objectName: "loadBar"
                                        readonly property bool heavy: loadWeek.tss >= loadWeek.v.loadMax / 2
                                        readonly property color fill: heavy ? ThemeColors.loadBarHeavy : ThemeColors.loadBar
                                        Layout.alignment: Qt.AlignHCenter
                                        Layout.preferredWidth: Math.min(loadWeek.width, 64)
                                        Layout.preferredHeight: Math.max(4, loadWeek.tss / loadWeek.v.loadMax * 82)
                                        onFillChanged: requestPaint()
                                        onWidthChanged: requestPaint()
                                        onHeightChanged: requestPaint()
                                        // Rounder at the top than at the foot.
                                        onPaint: {
                                            const ctx = getContext("2d")
                                            ctx.reset()
                                            const w = width, h = height
                                            const top = Math.min(6, w / 2, h / 2)
                                            const foot = Math.min(3, w / 2, h / 2)
                                            ctx.fillStyle = fill
                                            ctx.beginPath()
                                            ctx.moveTo(0, top)
                                            ctx.arcTo(0, 0, top, 0, top)
                                            ctx.lineTo(w - top, 0)
                                            ctx.arcTo(w, 0, w, top, top)
                                            ctx.lineTo(w, h - foot)
                                            ctx.arcTo(w, h, w - foot, h, foot)
                                            ctx.lineTo(foot, h)
                                            ctx.arcTo(0, h, 0, h - foot, foot)
                                            ctx.closePath()
                                            ctx.fill()
                                        }
                                    }
                                    Label {
                                        Layout.alignment: Qt.AlignHCenter
                                        text: "W" + loadWeek.modelData.week
                                        font.family: "Inter"
                                        font.pointSize: ThemeColors.fontFootnote
                                        color: ThemeColors.faintText
                                    }
                                }
                            }
                        }
                    }
                }
                Label {
                    objectName: "planDescription"
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    Layout.maximumWidth: 820
                    visible: view.hasPlan && !!view.pl.description
                    text: SafeMarkdown.withoutHtmlOrPictures(view.pl.description)
                    textFormat: Text.MarkdownText
                    wrapMode: Text.WordWrap
                    font.family: "Inter"
                    font.pointSize: ThemeColors.fontCallout
                    lineHeight: 1.15
                    color: ThemeColors.mutedText
                    onLinkActivated: function (link) { if (view.t) view.t.openUrl(link) }
                }
                Label {
                    objectName: "weeksHeading"
                    Layout.topMargin: 32
                    visible: view.hasPlan && !view.noWeeks
                    text: qsTr("Week by week")
                    font.family: "Inter"
                    font.pointSize: ThemeColors.fontTitle
                    font.weight: Font.DemiBold
                    color: pal.windowText
                }
                // In a positioner, as the weekly load is; 16 above the first card and between the cards.
                // It takes its layout's width itself: a layout passes over an item
                // without height, and rows as wide as their positioner give it none before.
                Column {
                    objectName: "weekCardColumn"
                    Layout.fillWidth: true
                    width: parent ? parent.width : 0
                    Layout.topMargin: 16
                    visible: weekCards.count > 0
                    spacing: 16
                    Repeater {
                        id: weekCards
                        model: view.weeks
                        delegate: CalmCard {
                            id: weekCard
                            objectName: "weekCard"
                            required property var modelData
                            readonly property var v: view
                            readonly property bool narrowRows: width < 760
                            width: parent ? parent.width : 0
                            pad: 22
                            spacing: 6
                            RowLayout {
                                Layout.fillWidth: true
                                Label {
                                    Layout.fillWidth: true
                                    text: qsTr("Week %1").arg(weekCard.modelData.week)
                                    font.family: "Inter"
                                    font.pointSize: ThemeColors.fontLead
                                    font.weight: Font.DemiBold
                                    color: weekCard.v.ink
                                    elide: Text.ElideRight
                                }
                                Label {
                                    text: weekCard.modelData.totalText || ""
                                    textFormat: Text.PlainText
                                    font.family: "Inter"
                                    color: ThemeColors.mutedText
                                }
                            }
                            Column {
                                objectName: "sessionRows"
                                Layout.fillWidth: true
                                width: parent ? parent.width : 0
                                Repeater {
                                    model: weekCard.modelData.sessions || []
                                    delegate: Item {
                                        id: sessionRow
                                        objectName: "sessionRow"
                                        required property var modelData
                                        required property int index
                                        readonly property var v: view
                                        readonly property var card: weekCard
                                        readonly property string note: (modelData.notes || "").split(" -- ").join(" — ")
                                        width: parent ? parent.width : 0
                                        implicitHeight: note !== "" ? 64 : 56
                                        Rectangle {
                                            objectName: "sessionLine"
                                            visible: sessionRow.index > 0
                                            width: parent.width
                                            height: 1
                                            color: ThemeColors.hairline
                                        }
                                        RowLayout {
                                            anchors.left: parent.left
                                            anchors.right: parent.right
                                            anchors.verticalCenter: parent.verticalCenter
                                            spacing: 16
                                            Label {
                                                Layout.preferredWidth: sessionRow.v.colNo
                                                text: String(sessionRow.index + 1)
                                                font.family: "Inter"
                                                color: ThemeColors.faintText
                                            }
                                            Rectangle {
                                                objectName: "sessionThumb"
                                                visible: !sessionRow.card.narrowRows
                                                Layout.preferredWidth: sessionRow.v.colThumb
                                                Layout.preferredHeight: 36
                                                radius: 8
                                                color: ThemeColors.surface2
                                                WorkoutPowerGraph {
                                                    anchors.fill: parent
                                                    anchors.topMargin: 4
                                                    anchors.bottomMargin: 4
                                                    anchors.leftMargin: 6
                                                    anchors.rightMargin: 6
                                                    powerSamples: sessionRow.modelData.samples || []
                                                    maxPowerWatts: sessionRow.modelData.maxPower || 1
                                                    workoutDurationSeconds: sessionRow.modelData.graphSeconds || 1
                                                    ftp: sessionRow.v.t ? sessionRow.v.t.ftp : 200
                                                    ftpLineColor: "transparent"
                                                }
                                            }
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                Layout.preferredWidth: 1
                                                spacing: 2
                                                // No spacing of the row's own: the filler would take
                                                // its share from a long name that has the room.
                                                RowLayout {
                                                    Layout.fillWidth: true
                                                    spacing: 0
                                                    Label {
                                                        objectName: "sessionName"
                                                        Layout.fillWidth: true
                                                        Layout.maximumWidth: Math.ceil(implicitWidth)
                                                        text: sessionRow.modelData.name || ""
                                                        textFormat: Text.PlainText
                                                        font.family: "Inter"
                                                        font.weight: Font.DemiBold
                                                        color: sessionRow.v.ink
                                                        elide: Text.ElideRight
                                                    }
                                                    RoleTag {
                                                        objectName: "roleTag"
                                                        Layout.leftMargin: 10
                                                        text: sessionRow.modelData.roleText || ""
                                                        roleId: sessionRow.modelData.role || 0
                                                    }
                                                    Item { Layout.fillWidth: true }
                                                }
                                                Label {
                                                    objectName: "sessionNote"
                                                    Layout.fillWidth: true
                                                    visible: sessionRow.note !== ""
                                                    text: sessionRow.note
                                                    textFormat: Text.PlainText
                                                    font.family: "Inter"
                                                    font.italic: true
                                                    font.pointSize: ThemeColors.fontSmall
                                                    color: ThemeColors.faintText
                                                    elide: Text.ElideRight
                                                }
                                            }
                                            Label {
                                                objectName: "sessionType"
                                                visible: !sessionRow.card.narrowRows
                                                Layout.preferredWidth: sessionRow.v.colType
                                                text: sessionRow.modelData.typeName || "–"
                                                textFormat: Text.PlainText
                                                font.family: "Inter"
                                                color: ThemeColors.mutedText
                                                elide: Text.ElideRight
                                            }
                                            Label {
                                                Layout.preferredWidth: sessionRow.v.colTime
                                                horizontalAlignment: Text.AlignRight
                                                text: sessionRow.modelData.durationText || ""
                                                textFormat: Text.PlainText
                                                font.family: "Inter"
                                                color: ThemeColors.mutedText
                                                elide: Text.ElideRight
                                            }
                                            Label {
                                                objectName: "sessionTss"
                                                Layout.preferredWidth: sessionRow.v.colTss
                                                horizontalAlignment: Text.AlignRight
                                                text: sessionRow.modelData.tss > 0 ? String(Math.round(sessionRow.modelData.tss)) : "–"
                                                font.family: "Inter"
                                                color: ThemeColors.mutedText
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    StartCard {
        objectName: "startCardWide"
        visible: view.hasPlan && view.wide
        x: view.columnX + view.columnWidth - view.startWidth
        y: 24
        width: view.startWidth
    }
}

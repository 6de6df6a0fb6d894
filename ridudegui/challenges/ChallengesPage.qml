import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The Challenges section: current, upcoming and past challenges in bands of
// cards; one challenge opens in place.
Rectangle {
    id: page
    objectName: "page:Challenges"
    property var backend: null
    property bool active: false
    // The computer has no network (the shell's offline banner shows).
    property bool offline: false
    readonly property bool detailOpen: !!backend && !!backend.detailOpen

    onActiveChanged: if (backend) backend.setActive(active)
    Component.onCompleted: if (backend) backend.setActive(active)
    // The shell may hand the back-end over after the page is built.
    onBackendChanged: if (backend) backend.setActive(active)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    property alias systemPalette: pal
    property alias measures: grid
    ThemePalette.roles: ThemePalette.Controls
    color: pal.window

    // The screen's colours, the same set the challenge view reads.
    readonly property ChallengeColors colors: ChallengeColors {}
    readonly property bool dark: colors.dark

    readonly property var liveRows: backend ? backend.live : []
    readonly property var upcomingRows: backend ? backend.upcoming : []
    readonly property var pastRows: backend ? backend.past : []
    readonly property bool loading: !!backend && !!backend.loading
    readonly property bool loaded: !!backend && !!backend.loaded
    readonly property bool failed: !!backend && !!backend.failed
    // Nobody signed in: nothing is asked for, and the page says why.
    readonly property bool signedOut: !!backend && backend.signedIn === false && !loading && !loaded

    // The heading of one section: a coloured left edge, a tinted ground, the
    // title in capitals, the number of challenges and an optional note.
    component SectionBand: Rectangle {
        id: band
        // The page, for its colour roles and sizes (set where the band is used).
        property var ui: null
        property string title: ""
        property int count: 0
        property string note: ""
        property color accent: ThemeColors.success
        property color ink: ThemeColors.successText

        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 50
        radius: 14
        color: accent

        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 5
            color: "transparent"
            clip: true
            // Square on the left, where it meets the edge; rounded on the right.
            Rectangle {
                x: -radius
                width: parent.width + radius
                height: parent.height
                radius: 14
                color: band.ui.systemPalette.window
                // The section's colour fading out over the window.
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.alpha(band.accent, band.ui.dark ? 0.24 : 0.2) }
                        GradientStop { position: 1; color: Qt.alpha(band.accent, 0.05) }
                    }
                }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 14
                Label {
                    objectName: "bandTitle"
                    text: band.title.toUpperCase()
                    textFormat: Text.PlainText
                    font.bold: true
                    font.letterSpacing: 1
                    font.pointSize: ThemeColors.fontLead
                    color: band.ink
                }
                Label {
                    objectName: "bandCount"
                    text: band.count
                    font.bold: true
                    font.pointSize: ThemeColors.fontTiny
                    leftPadding: 9
                    rightPadding: 9
                    topPadding: 2
                    bottomPadding: 2
                    // The fill is deepened until white reads on it, the grey's too.
                    color: "white"
                    background: Rectangle { radius: height / 2; color: ThemeColors.fillUnderText(band.accent) }
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "bandNote"
                    visible: band.note !== ""
                    Layout.maximumWidth: Math.max(0, parent.width / 2)
                    text: band.note
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: ThemeColors.mutedText
                }
            }
        }
    }

    // One challenge: its logo with the status pill, name, description, dates,
    // progress caption with a figure or the badge, the bar and the button.
    component ChallengeCard: Rectangle {
        id: card
        property var ui: null
        required property var modelData
        readonly property var m: modelData || ({})
        readonly property bool live: m.status === "live"
        readonly property bool upcoming: m.status === "upcoming"
        readonly property bool showYours: live && m.totalRides > 0
        readonly property bool hovered: hover.hovered

        implicitHeight: column.implicitHeight
        radius: 16
        color: card.ui.colors.card

        HoverHandler { id: hover }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: card.hovered ? card.ui.colors.cardHover : "transparent"
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            spacing: 0

            Rectangle {
                objectName: "logoPanel"
                Layout.fillWidth: true
                Layout.preferredHeight: 150
                radius: 16
                // The logos are drawn for a light ground, in every theme.
                color: card.ui.colors.logoGround
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: parent.radius
                    color: parent.color
                }
                Image {
                    id: logo
                    anchors.fill: parent
                    anchors.margins: 12
                    source: card.m.imageUrl || ""
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: true
                    scale: card.hovered ? 1.04 : 1.0
                    Behavior on scale { NumberAnimation { duration: 200 } }
                }
                PicturePlaceholder {
                    anchors.fill: parent
                    radius: parent.radius
                    visible: logo.status !== Image.Ready
                    ground: parent.color
                    color: "transparent"
                    status: logo.status
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (card.ui.backend) card.ui.backend.openChallenge(card.m.challengeID)
                }
                Label {
                    objectName: "statusPill"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: 10
                    anchors.rightMargin: 10
                    text: card.live ? qsTr("● LIVE NOW") : card.upcoming ? qsTr("Upcoming") : qsTr("Past")
                    color: "white"
                    font.pointSize: ThemeColors.fontTiny
                    font.weight: card.live ? Font.Bold : Font.DemiBold
                    font.letterSpacing: card.live ? 0.4 : 0
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 3
                    bottomPadding: 3
                    background: Rectangle {
                        radius: height / 2
                        // Dark enough for white text over the light logo panel.
                        color: card.live ? ThemeColors.successFill : card.upcoming ? card.ui.colors.blue : ThemeColors.neutralFill
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 14
                Layout.bottomMargin: 16
                spacing: 6

                Label {
                    objectName: "cardName"
                    Layout.fillWidth: true
                    text: card.m.name || ""
                    textFormat: Text.PlainText
                    font.weight: Font.DemiBold
                    font.pointSize: ThemeColors.fontHeadline
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "cardDescription"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: card.m.description || ""
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontCaption
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    lineHeight: 1.1
                }
                Item {
                    Layout.fillHeight: true
                    Layout.minimumHeight: 4
                    Layout.preferredHeight: 4
                }
                Label {
                    objectName: "cardDates"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: {
                        const dates = card.m.dateRangeText || ""
                        const days = card.m.daysLeft
                        if (!card.live || typeof days !== "number" || days < 0)
                            return dates
                        return dates + "  ·  " + qsTr("%n day(s) left", "", days)
                    }
                    textFormat: Text.PlainText
                    color: ThemeColors.faintText
                    font.pointSize: ThemeColors.fontCaption
                    elide: Text.ElideRight
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    // As high with the badge as without, so the bars of one row stay level.
                    Layout.preferredHeight: Math.max(badge.implicitHeight, caption.implicitHeight)
                    spacing: 8
                    Label {
                        id: caption
                        objectName: "cardCaption"
                        Layout.fillWidth: true
                        text: card.showYours ? qsTr("Your progress")
                            : card.live ? qsTr("Challenge period elapsed")
                            : card.upcoming ? qsTr("Starts %1").arg(card.m.startText || "")
                            : qsTr("Ended")
                        textFormat: Text.PlainText
                        color: ThemeColors.mutedText
                        font.weight: Font.DemiBold
                        font.pointSize: ThemeColors.fontSmall
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "cardFigure"
                        visible: card.m.hasBadge !== true && text !== ""
                        text: card.showYours ? qsTr("%1 / %n ride(s)", "", card.m.totalRides).arg(Math.max(0, card.m.doneRides))
                            : card.live ? Math.floor((Number(card.m.elapsed) || 0) * 100 + 0.5) + "%"
                            : ""
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        font.pointSize: ThemeColors.fontSmall
                    }
                    Label {
                        id: badge
                        objectName: "badgePill"
                        visible: card.m.hasBadge === true
                        text: qsTr("Badge earned")
                        color: card.ui.colors.gold
                        font.weight: Font.DemiBold
                        font.pointSize: ThemeColors.fontFootnote
                        leftPadding: 9
                        rightPadding: 9
                        topPadding: 2
                        bottomPadding: 2
                        background: Rectangle { radius: height / 2; color: ThemeColors.badgeWash }
                    }
                }
                ProgressStrip {
                    objectName: "cardBar"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 6
                    progress: card.showYours ? (card.m.progress || 0) : (card.m.elapsed || 0)
                    fillColor: card.live ? card.ui.colors.green : card.upcoming ? card.ui.colors.blue : card.ui.colors.grey
                }
                PrimaryButton {
                    objectName: "viewChallenge"
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    Layout.preferredHeight: 40
                    text: qsTr("View Challenge")
                    onClicked: if (card.ui.backend) card.ui.backend.openChallenge(card.m.challengeID)
                }
            }
        }
    }

    // Cards of one section, in the columns all sections share. Placed by
    // hand: a layout rounds its cells to whole pixels, so a row of cards of
    // fractional width would stick out past the content's right edge. The
    // cards of a row take the height of the row's tallest.
    component CardGrid: Item {
        id: cardGrid
        property var ui: null
        property var rows: []
        property var rowTops: []
        property var rowHeights: []
        readonly property int columns: ui ? ui.measures.columns : 2
        readonly property real cardWidth: ui ? ui.measures.cardWidth : 0
        readonly property real gap: ui ? ui.measures.spacing : 0

        Layout.fillWidth: true
        visible: rows.length > 0
        implicitHeight: rowHeights.length === 0 ? 0
                        : rowTops[rowHeights.length - 1] + rowHeights[rowHeights.length - 1]

        // Sets each card's place and size: the columns and the card width
        // are the page's, a row is as high as its tallest card.
        function place() {
            const heights = []
            for (let i = 0; i < cards.count; ++i) {
                const item = cards.itemAt(i)
                if (!item)
                    continue
                item.ui = ui
                item.width = cardWidth
                const r = Math.floor(i / columns)
                heights[r] = Math.max(heights[r] || 0, item.implicitHeight)
            }
            const tops = []
            let y = 0
            for (let r = 0; r < heights.length; ++r) {
                tops.push(y)
                y += heights[r] + gap
            }
            for (let i = 0; i < cards.count; ++i) {
                const item = cards.itemAt(i)
                if (!item)
                    continue
                const r = Math.floor(i / columns)
                item.x = (i % columns) * (cardWidth + gap)
                item.y = tops[r]
                item.height = heights[r]
            }
            rowTops = tops
            rowHeights = heights
        }
        onColumnsChanged: place()
        onCardWidthChanged: place()

        Repeater {
            id: cards
            model: cardGrid.rows
            onItemAdded: function(index, item) {
                item.implicitHeightChanged.connect(cardGrid.place)
                cardGrid.place()
            }
            onItemRemoved: cardGrid.place()
            delegate: ChallengeCard {}
        }
    }

    ScrollView {
        id: scroll
        objectName: "challengesScroll"
        anchors.fill: parent
        visible: !page.detailOpen
        clip: true
        contentWidth: availableWidth
        font.family: "Inter"
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Item {
            width: scroll.availableWidth
            implicitHeight: content.implicitHeight + 64

            ColumnLayout {
                id: content
                width: Math.min(parent.width - 64, 1400)
                anchors.horizontalCenter: parent.horizontalCenter
                y: 28
                spacing: 18

                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            objectName: "challengesTitle"
                            Layout.fillWidth: true
                            text: qsTr("Challenges")
                            font.bold: true
                            font.pointSize: ThemeColors.fontHeroLarge
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "challengesSubtitle"
                            Layout.fillWidth: true
                            text: qsTr("Multi-stage cycling challenges from iconic race routes")
                            color: ThemeColors.mutedText
                            font.pointSize: ThemeColors.fontBodyLarge
                            wrapMode: Text.WordWrap
                        }
                    }
                    CalmBusyIndicator {
                        objectName: "challengesBusy"
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        Layout.alignment: Qt.AlignTop
                        running: page.loading
                        visible: running
                    }
                }
                RowLayout {
                    objectName: "failureRow"
                    Layout.fillWidth: true
                    visible: page.failed
                    spacing: 12
                    Label {
                        objectName: "failureText"
                        Layout.fillWidth: true
                        text: page.offline ? qsTr("You're offline. Challenges load once you're connected.")
                                           : qsTr("Challenges couldn't be loaded.")
                        color: ThemeColors.mutedText
                        wrapMode: Text.WordWrap
                    }
                    SettingsButton {
                        text: qsTr("Try again")
                        onClicked: if (page.backend) page.backend.refresh()
                    }
                }
                RowLayout {
                    objectName: "signInRow"
                    Layout.fillWidth: true
                    visible: page.signedOut
                    spacing: 12
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Sign in to see the challenges and your progress in them.")
                        color: ThemeColors.mutedText
                        wrapMode: Text.WordWrap
                    }
                    SettingsButton {
                        objectName: "signInButton"
                        accent: true
                        text: qsTr("Sign in")
                        onClicked: page.backend.requestSignIn()
                    }
                }
                QtObject {
                    id: grid
                    readonly property real width: content.width
                    readonly property int columns: width >= 1000 ? 4 : width >= 700 ? 3 : 2
                    readonly property int spacing: 18
                    readonly property real cardWidth: (width - (columns - 1) * spacing) / columns
                }

                SectionBand {
                    ui: page
                    objectName: "currentBand"
                    visible: page.liveRows.length > 0
                    title: qsTr("Current challenges")
                    count: page.liveRows.length
                    accent: page.colors.green
                    // A shade under the deep green on the light band's green-tinted ground.
                    ink: page.dark ? "#5fd47a" : Qt.darker(ThemeColors.successFill, 1.15)
                }
                CardGrid { ui: page; objectName: "currentGrid"; rows: page.liveRows }

                SectionBand {
                    ui: page
                    objectName: "upcomingBand"
                    visible: page.upcomingRows.length > 0
                    title: qsTr("Upcoming challenges")
                    count: page.upcomingRows.length
                    accent: page.colors.blue
                    ink: page.dark ? "#8cc0ff" : "#1a4f9e"
                }
                CardGrid { ui: page; objectName: "upcomingGrid"; rows: page.upcomingRows }

                SectionBand {
                    ui: page
                    objectName: "pastBand"
                    visible: page.pastRows.length > 0
                    title: qsTr("Past challenges")
                    count: page.pastRows.length
                    accent: page.colors.grey
                    ink: page.dark ? "#d5dadf" : "#495057"
                    note: qsTr("Ended in the last year")
                }
                CardGrid { ui: page; objectName: "pastGrid"; rows: page.pastRows }

                Label {
                    objectName: "emptyLine"
                    Layout.fillWidth: true
                    visible: page.loaded && page.liveRows.length + page.upcomingRows.length + page.pastRows.length === 0
                    text: qsTr("No challenges right now -- check back soon.")
                    color: ThemeColors.mutedText
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    ChallengeView {
        anchors.fill: parent
        visible: page.detailOpen
        ch: page.backend
    }
}

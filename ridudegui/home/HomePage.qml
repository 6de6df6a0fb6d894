import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import velomira
import "PixelShares.js" as PixelShares

// The Home section: the hero ride, notices, the rider's progress and
// training, news, ride tiles, challenges and recent rides; one news post
// opens over it. Each section shows as its data arrives and hides while empty.
Rectangle {
    id: page
    objectName: "page:Home"
    property var home: null
    property var training: null
    property var status: null
    property bool active: false
    // The computer has no network (the shell's offline banner shows).
    property bool offline: false
    signal trainingRequested()
    signal browseRidesRequested()
    signal ridesRequested(string preset)
    signal challengesRequested(int challengeId)

    readonly property var recentRides: home && home.recentRides ? home.recentRides : []
    readonly property var challenges: home && home.challenges ? home.challenges : []
    readonly property var posts: home && home.posts ? home.posts : []
    readonly property bool loaded: !!(home && home.loaded)
    readonly property var scheduledRides: home && home.scheduledRides ? home.scheduledRides : []
    readonly property var topRatedNotDone: home && home.topRatedNotDone ? home.topRatedNotDone : []
    readonly property var heroRide: home && home.heroRide ? home.heroRide : ({})
    readonly property var level: home && home.level ? home.level : ({})
    readonly property var explorer: home && home.explorer ? home.explorer : ({})
    readonly property bool articleOpen: !!(home && home.articleOpen)
    readonly property var myPlan: training && training.myPlan ? training.myPlan : ({})
    readonly property var nextSession: training && training.nextSession ? training.nextSession : ({})

    readonly property bool hasRides: recentRides.length > 0
    readonly property bool hasHero: heroRide.rideID !== undefined
    readonly property bool wide: content.width >= 1100
    readonly property int cardColumns: wide ? 4 : 2
    readonly property var upNext: withoutHero(scheduledRides, cardColumns)
    readonly property var topRatedCards: withoutHero(topRatedNotDone, cardColumns)
    readonly property bool hasLevel: level.index !== undefined
    readonly property bool hasExplorer: explorer.available !== undefined
    readonly property bool onPlan: Object.keys(myPlan).length > 0 && myPlan.completed !== true
    readonly property bool hasNextSession: Object.keys(nextSession).length > 0
    readonly property int ridersOnline: status ? Number(status.ridersOnline) || 0 : 0
    readonly property string separator: "  \u00b7  "
    readonly property string fontFamily: "Inter"
    // The application's point size; the page's texts are sized from it.
    readonly property real uniformPillWidth: pillMetrics.advanceWidth + 20

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    color: pal.window
    ThemePalette.roles: ThemePalette.Controls

    readonly property color levelColor: /^#[0-9a-fA-F]{6}$/.test(String(level.color || "")) ? level.color : "#868e96"
    readonly property color explorerColor: "#4299e1"

    function setBackendsActive() {
        if (home)
            home.setActive(active)
        if (training && typeof training.setHomeActive === "function")
            training.setHomeActive(active)
    }
    // Once when built, then on every switch; a back-end handed over later learns it at once.
    property bool built: false
    onActiveChanged: if (built) setBackendsActive()
    Component.onCompleted: { built = true; setBackendsActive() }
    onHomeChanged: if (built && home) home.setActive(active)
    onTrainingChanged: if (built && training && typeof training.setHomeActive === "function") training.setHomeActive(active)

    function withoutHero(list, n) {
        var heroId = hasHero ? heroRide.rideID : -1
        var kept = []
        for (var i = 0; i < (list ? list.length : 0) && kept.length < n; ++i)
            if (list[i].rideID !== heroId)
                kept.push(list[i])
        return kept
    }
    function levelName(i) { return HomeTexts.levelName(i) }
    function fmt(n) { return HomeTexts.fmt(n) }
    function ridersOnlineText() {
        return status ? HomeTexts.ridersOnline(Number(status.ridersOnline) || 0, Number(status.ridersRiding) || 0) : ""
    }
    function colorOr(text, fallback) {
        return /^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(String(text || "")) ? text : fallback
    }
    // A tile's width in a grid of `columns` holding `count` tiles: the columns
    // share the width, and with fewer tiles than columns the tiles share it.
    // Tiles size their photos from it, not from their laid-out width, so a
    // tile's height never depends on the layout pass it is in.
    function tileWidth(gridWidth, columns, count, spacing) {
        var n = Math.max(1, Math.min(columns, count))
        return Math.max(0, (gridWidth - (n - 1) * spacing) / n)
    }
    function fraction(row) {
        var total = Number(row.totalRides) || 0
        return total <= 0 ? 0 : Math.min(1, (Number(row.doneRides) || 0) / total)
    }

    TextMetrics { id: pillMetrics; font.family: page.fontFamily; font.bold: true; text: "Very Hard 8888" }

    // A tile of the rider's progress, washed in its colour.
    component ProgressTile: Rectangle {
        id: tile
        property color tint
        default property alias content: tileColumn.data
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        implicitHeight: tileColumn.implicitHeight + 40
        radius: 16
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.10)
        ColumnLayout {
            id: tileColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 22
            anchors.rightMargin: 20
            anchors.topMargin: 20
            spacing: 8
        }
    }

    // A progress tile's heading: small capitals in the tile's colour.
    component TileHeading: Label {
        property color tint
        color: ThemeColors.readable(tint)
        font.weight: Font.DemiBold
        font.letterSpacing: 1
        font.pointSize: ThemeColors.fontTiny
    }

    // A difficulty (or Rings) as text on a rounded pill of its colour.
    component DifficultyPill: Label {
        id: pill
        readonly property var pg: page
        property string pillText: ""
        property string pillColor: ""
        property string pillTextColor: "white"
        property bool uniform: true
        visible: pillText !== ""
        text: pillText
        textFormat: Text.PlainText
        readonly property color fill: pillColor === "" ? "transparent"
                                    : pillTextColor === "white" ? ThemeColors.fillUnderText(pillColor) : pillColor
        color: pillColor === "" ? pillTextColor : ThemeColors.inkOn(fill, pillTextColor)
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        leftPadding: 10
        rightPadding: 10
        topPadding: 3
        bottomPadding: 3
        Layout.preferredWidth: uniform ? pill.pg.uniformPillWidth : implicitWidth
        background: Rectangle {
            radius: height / 2
            color: pill.fill
        }
    }

    // A ride's country flag; it takes no room until its picture has loaded.
    component Flag: Image {
        id: flag
        readonly property var pg: page
        property string country: ""
        property real flagHeight: 13
        readonly property bool ready: status === Image.Ready
        visible: ready
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectFit
        source: country !== "" ? "image://flags/" + country : ""
        Layout.preferredHeight: flagHeight
        Layout.preferredWidth: ready && implicitHeight > 0 ? Math.round(flagHeight * implicitWidth / implicitHeight) : 0
        Layout.alignment: Qt.AlignVCenter
        Connections {
            target: flag.pg.home
            ignoreUnknownSignals: true
            function onFlagReady(announced) {
                if (announced !== flag.country)
                    return
                flag.source = ""
                flag.source = Qt.binding(function () { return flag.country !== "" ? "image://flags/" + flag.country : "" })
            }
        }
    }

    // One post of the service's news.
    component PostTile: Rectangle {
        id: post
        readonly property var pg: page
        SystemPalette { id: pal; colorGroup: SystemPalette.Active }
        required property var modelData
        property real tileWidth: width
        readonly property bool isRide: modelData.isRide === true
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        radius: 16
        color: ThemeColors.surface
        implicitHeight: postColumn.implicitHeight
        TextMetrics { id: subtitleMetrics; text: "Ag"; font: postSubtitle.font }
        ColumnLayout {
            id: postColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            HomeImage {
                Layout.fillWidth: true
                Layout.preferredHeight: post.tileWidth * 9 / 16
                url: post.modelData.imageUrl || ""
                fullSize: true
                cornerRadius: 16
                topCornersOnly: true
                Label {
                    x: 12
                    y: 12
                    text: String(post.modelData.label || "").toUpperCase()
                    textFormat: Text.PlainText
                    color: "white"
                    font.weight: Font.DemiBold
                    font.pointSize: ThemeColors.fontTiny
                    font.letterSpacing: 0.6
                    leftPadding: 9
                    rightPadding: 9
                    topPadding: 3
                    bottomPadding: 3
                    background: Rectangle {
                        radius: height / 2
                        color: ThemeColors.fillUnderText(post.pg.colorOr(post.modelData.labelColor, "#868e96"))
                    }
                }
                DifficultyPill {
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 12
                    uniform: false
                    pillText: post.isRide ? (post.modelData.difficultyText || "") : ""
                    pillColor: post.modelData.difficultyColor || ""
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: post.modelData.dateText || ""
                    textFormat: Text.PlainText
                    color: ThemeColors.faintText
                    font.pointSize: ThemeColors.fontSmall
                    elide: Text.ElideRight
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Flag {
                        flagHeight: 14
                        country: post.isRide ? (post.modelData.flagCountry || "") : ""
                    }
                    Label {
                        Layout.fillWidth: true
                        text: post.modelData.title || ""
                        textFormat: Text.PlainText
                        color: pal.windowText
                        font.weight: Font.DemiBold
                        font.pointSize: ThemeColors.fontCallout
                        elide: Text.ElideRight
                    }
                }
                Label {
                    id: postSubtitle
                    Layout.fillWidth: true
                    // Always two lines high, so the tiles of a row end level.
                    Layout.preferredHeight: 2 * subtitleMetrics.height
                    text: post.modelData.subtitle || ""
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontSmall
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignTop
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Item { Layout.fillWidth: true }
                    PrimaryButton {
                        objectName: "postRideButton"
                        visible: post.isRide
                        text: qsTr("Ride it")
                        onClicked: if (post.pg.home) post.pg.home.openRide(post.modelData.rideID)
                    }
                    SoftButton {
                        implicitHeight: 34
                        objectName: "readMoreButton"
                        visible: !post.isRide
                        text: qsTr("Read more")
                        onClicked: if (post.pg.home) post.pg.home.openArticle(post.modelData.slug || "")
                    }
                }
            }
        }
    }

    // One ride of the local catalogue; the whole tile opens it, by a tap or
    // by Space or Return once Tab reached it.
    component RideTile: Item {
        id: tile
        readonly property var pg: page
        SystemPalette { id: pal; colorGroup: SystemPalette.Active }
        required property var modelData
        property real tileWidth: width
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignTop
        implicitHeight: tileColumn.implicitHeight
        implicitWidth: tileColumn.implicitWidth

        function open() {
            if (tile.pg.home)
                tile.pg.home.openRide(tile.modelData.rideID)
        }
        Accessible.role: Accessible.Button
        Accessible.name: modelData.rideName || ""
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                return
            event.accepted = true
            if (!event.isAutoRepeat)
                tile.open()
        }
        FocusRing { shown: tile.activeFocus; controlRadius: 14 }

        ColumnLayout {
            id: tileColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 4
            HomeImage {
                Layout.fillWidth: true
                Layout.preferredHeight: tile.tileWidth * 10 / 16
                url: tile.modelData.imageUrl || ""
                fullSize: true
                cornerRadius: 14
                opacity: tileHover.hovered ? 0.88 : 1.0
                DifficultyPill {
                    x: 10
                    y: 10
                    uniform: false
                    pillText: tile.modelData.difficultyText || ""
                    pillColor: tile.modelData.difficultyColor || ""
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: tile.modelData.rideName || ""
                textFormat: Text.PlainText
                color: pal.windowText
                font.weight: Font.DemiBold
                font.pointSize: ThemeColors.fontCallout
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                visible: String(tile.modelData.country || "") !== ""
                spacing: 6
                Flag {
                    flagHeight: 12
                    country: tile.modelData.flagCountry || ""
                }
                Label {
                    Layout.fillWidth: true
                    text: tile.modelData.country || ""
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontSmall
                    elide: Text.ElideRight
                }
            }
            Label {
                objectName: "rideFigures"
                Layout.fillWidth: true
                Layout.topMargin: 2
                text: HomeTexts.rideFigures(tile.modelData)
                textFormat: Text.StyledText
                color: ThemeColors.mutedText
                font.pointSize: ThemeColors.fontSmall
                elide: Text.ElideRight
            }
        }
        HoverHandler {
            id: tileHover
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: tile.open()
        }
    }

    // A short window scrolls to the card whose control Tab reached.
    FocusInView { flickable: scroll.contentItem; within: content }

    ScrollView {
        id: scroll
        objectName: "homeScroll"
        anchors.fill: parent
        visible: !page.articleOpen
        contentWidth: availableWidth
        clip: true
        font.family: page.fontFamily

        Item {
            implicitWidth: scroll.availableWidth
            implicitHeight: content.implicitHeight + 64

            ColumnLayout {
                id: content
                objectName: "homeContent"
                width: Math.min(scroll.availableWidth - 64, 1400)
                x: Math.round((scroll.availableWidth - width) / 2)
                y: 28
                spacing: 32

                // 1. The suggested ride, big, with the greeting over its photo.
                HomeImage {
                    id: hero
                    objectName: "hero"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(340, Math.min(440, 0.32 * content.width))
                    visible: page.hasHero
                    url: page.hasHero ? (page.heroRide.imageUrl || "") : ""
                    fullSize: true
                    cornerRadius: 22
                    placeholderCaptioned: false

                    Rectangle {
                        id: heroScrim
                        // The scrim reaches past the ride's name, which in a
                        // narrow window runs far into the photo.
                        readonly property real clearFrom: Math.min(1, Math.max(0.72,
                            (36 + Math.min(0.72 * hero.width, 900) + 160) / Math.max(1, hero.width)))
                        anchors.fill: parent
                        radius: hero.cornerRadius
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: ThemeColors.pictureVeilDeep }
                            GradientStop { position: 0.40; color: ThemeColors.pictureVeil }
                            GradientStop { position: heroScrim.clearFrom; color: ThemeColors.pictureVeilClear }
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: parent.height / 2
                        radius: hero.cornerRadius
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: "transparent" }
                            GradientStop { position: 1.0; color: ThemeColors.pictureVeil }
                        }
                    }
                    RowLayout {
                        anchors.top: parent.top
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.topMargin: 26
                        anchors.leftMargin: 36
                        anchors.rightMargin: 28
                        spacing: 12
                        Label {
                            objectName: "heroGreeting"
                            Layout.fillWidth: true
                            text: HomeTexts.greeting(page.home ? page.home.riderName : "", page.hasRides)
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.85)
                            font.pointSize: ThemeColors.fontCallout
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                        }
                        CalmBusyIndicator {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            running: !!(page.home && page.home.loading)
                            visible: running
                        }
                        Label {
                            objectName: "heroRidersOnline"
                            visible: page.ridersOnline > 0
                            text: page.ridersOnlineText()
                            textFormat: Text.PlainText
                            color: "white"
                            font.pointSize: ThemeColors.fontSmall
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 5
                            bottomPadding: 5
                            background: Rectangle { radius: height / 2; color: ThemeColors.pictureVeil }
                        }
                    }
                    ColumnLayout {
                        objectName: "heroRideColumn"
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 36
                        anchors.bottomMargin: 32
                        width: Math.min(0.72 * hero.width, 900)
                        spacing: 6
                        Label {
                            objectName: "heroTag"
                            readonly property string reason: String(page.heroRide.reason || "")
                            visible: text !== ""
                            text: HomeTexts.heroTag(reason, page.heroRide.releaseText || "")
                            textFormat: Text.PlainText
                            color: reason === "topRated" ? "#1d273b" : "white"
                            font.bold: true
                            font.letterSpacing: 0.8
                            leftPadding: 13
                            rightPadding: 13
                            topPadding: 5
                            bottomPadding: 5
                            background: Rectangle {
                                radius: height / 2
                                color: parent.reason === "new" ? ThemeColors.successFill : parent.reason === "scheduled" ? "#206bc4" : ThemeColors.gold
                            }
                        }
                        Label {
                            objectName: "heroName"
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            text: page.heroRide.rideName || ""
                            textFormat: Text.PlainText
                            color: "white"
                            font.pointSize: ThemeColors.fontPosterLarge
                            font.bold: true
                            font.letterSpacing: -0.8
                            fontSizeMode: Text.HorizontalFit
                            minimumPointSize: ThemeColors.fontHeroLarge
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        RowLayout {
                            visible: String(page.heroRide.country || "") !== ""
                            spacing: 8
                            Flag {
                                flagHeight: 16
                                country: page.heroRide.flagCountry || ""
                            }
                            Label {
                                text: page.heroRide.country || ""
                                textFormat: Text.PlainText
                                color: Qt.rgba(1, 1, 1, 0.8)
                                font.pointSize: ThemeColors.fontLead
                            }
                        }
                        // Rows a Repeater makes stand in a positioner, never straight in a
                        // layout: this Qt's layouts keep a dropped row until their next polish,
                        // and a new width before it arranges the row after it has gone.
                        Row {
                            objectName: "heroFacts"
                            Layout.topMargin: 14
                            spacing: 34
                            Repeater {
                                model: HomeTexts.heroFacts(page.heroRide)
                                ColumnLayout {
                                    required property var modelData
                                    spacing: 0
                                    Label {
                                        text: modelData.value
                                        textFormat: Text.PlainText
                                        color: "white"
                                        font.pointSize: ThemeColors.fontDisplay
                                        font.weight: Font.DemiBold
                                    }
                                    Label {
                                        text: modelData.caption
                                        textFormat: Text.PlainText
                                        color: Qt.rgba(1, 1, 1, 0.65)
                                        font.pointSize: ThemeColors.fontSmall
                                    }
                                }
                            }
                        }
                        RowLayout {
                            Layout.topMargin: 18
                            spacing: 12
                            PrimaryButton {
                                objectName: "heroRideButton"
                                text: qsTr("Ride it")
                                implicitHeight: 42
                                leftPadding: 22
                                rightPadding: 22
                                onClicked: if (page.home) page.home.openRide(page.heroRide.rideID)
                            }
                            DifficultyPill {
                                uniform: false
                                pillText: page.heroRide.difficultyText || ""
                                pillColor: page.heroRide.difficultyColor || ""
                            }
                        }
                    }
                }

                // 2. The greeting alone while there is no hero ride.
                RowLayout {
                    objectName: "plainGreeting"
                    Layout.fillWidth: true
                    visible: !page.hasHero
                    Label {
                        objectName: "greeting"
                        Layout.fillWidth: true
                        text: HomeTexts.greeting(page.home ? page.home.riderName : "", page.hasRides)
                        textFormat: Text.PlainText
                        color: pal.windowText
                        font.pointSize: ThemeColors.fontDisplayLarge
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    CalmBusyIndicator {
                        objectName: "homeBusy"
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        running: !!(page.home && page.home.loading)
                        visible: running
                    }
                    Label {
                        objectName: "ridersOnline"
                        visible: page.ridersOnline > 0
                        text: page.ridersOnlineText()
                        textFormat: Text.PlainText
                        color: ThemeColors.mutedText
                    }
                }

                // 3. Rides saved here that the service has not taken yet.
                Rectangle {
                    objectName: "failedUploadsBanner"
                    Layout.fillWidth: true
                    visible: !!(page.status && page.status.retryUploadsVisible)
                    radius: 14
                    color: ThemeColors.pendingNote
                    implicitHeight: uploadsRow.implicitHeight + 24
                    RowLayout {
                        id: uploadsRow
                        anchors.fill: parent
                        anchors.leftMargin: 18
                        anchors.rightMargin: 12
                        spacing: 12
                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            color: pal.windowText
                            text: qsTr("Some rides haven't been uploaded yet. They are saved on this computer and are retried every time Velomira starts.")
                        }
                        SoftButton {
                            implicitHeight: 34
                            objectName: "retryUploadsButton"
                            enabled: !!(page.status && page.status.retryUploadsEnabled)
                            text: qsTr("Retry now")
                            onClicked: page.status.retryFailedUploads()
                        }
                    }
                }

                // 4. The feed has never loaded for this rider.
                RowLayout {
                    objectName: "loadFailure"
                    Layout.fillWidth: true
                    visible: !!(page.home && page.home.failed)
                    spacing: 12
                    Label {
                        objectName: "loadFailureText"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        color: ThemeColors.mutedText
                        text: page.offline
                              ? qsTr("You're offline. Your Home screen loads once you're connected; your downloaded rides are under Rides.")
                              : qsTr("Your Home screen couldn't be loaded. Your rides are still one click away under Rides.")
                    }
                    SoftButton {
                        implicitHeight: 34
                        objectName: "homeTryAgainButton"
                        text: qsTr("Try again")
                        onClicked: page.home.refresh()
                    }
                }

                // Nobody signed in: nothing is asked for, and the page says why.
                RowLayout {
                    objectName: "signInRow"
                    Layout.fillWidth: true
                    visible: !!page.home && page.home.signedIn === false && !page.home.loading && !page.loaded
                    spacing: 12
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        color: ThemeColors.mutedText
                        text: qsTr("Sign in to see your rides, challenges and news here.")
                    }
                    SoftButton {
                        implicitHeight: 34
                        objectName: "homeSignInButton"
                        text: qsTr("Sign in")
                        onClicked: page.home.requestSignIn()
                    }
                }

                // 5. A rider without rides yet.
                HomeCard {
                    objectName: "welcomeCard"
                    Layout.fillWidth: true
                    visible: page.loaded && !page.hasRides && !page.onPlan
                    title: qsTr("Welcome to Velomira")
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        color: pal.windowText
                        text: qsTr("Pick your first ride: nearly 1,000 real-world routes filmed on location, from alpine passes to coastal roads. Your rides, challenges and progress will show up here.")
                    }
                    PrimaryButton {
                        objectName: "browseRidesButton"
                        text: qsTr("Browse rides")
                        onClicked: page.browseRidesRequested()
                    }
                }

                // 6. The rider's level and Explorer progress, as the website's dashboard shows them.
                ColumnLayout {
                    objectName: "progressSection"
                    Layout.fillWidth: true
                    spacing: 16
                    visible: page.hasLevel || page.hasExplorer

                    HomeTitleRow {
                        Layout.fillWidth: true
                        title: qsTr("Your progress")
                        actionText: qsTr("Your dashboard")
                        actionExternal: true
                        onActionTriggered: page.home.openUrl(VelomiraWebsite.link("/dashboard"))
                    }

                    GridLayout {
                        objectName: "progressGrid"
                        Layout.fillWidth: true
                        columns: content.width >= 760 && page.hasLevel && page.hasExplorer ? 2 : 1
                        columnSpacing: 24
                        rowSpacing: 24

                        ProgressTile {
                            objectName: "levelTile"
                            visible: page.hasLevel
                            tint: page.levelColor

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 10
                                ColumnLayout {
                                    spacing: 6
                                    TileHeading { text: qsTr("RIDER LEVEL"); tint: page.levelColor }
                                    RowLayout {
                                        spacing: 8
                                        Rectangle {
                                            implicitWidth: badgeRow.implicitWidth + 26
                                            implicitHeight: badgeRow.implicitHeight + 8
                                            radius: height / 2
                                            color: page.levelColor
                                            Row {
                                                id: badgeRow
                                                anchors.centerIn: parent
                                                spacing: 6
                                                Text {
                                                    visible: String(page.level.iconGlyph || "") !== ""
                                                    text: String(page.level.iconGlyph || "")
                                                    textFormat: Text.PlainText
                                                    font.family: "tabler-icons"
                                                    font.pointSize: ThemeColors.fontHeadline
                                                    color: ThemeColors.inkOn(page.levelColor, page.colorOr(page.level.textColor, "white"))
                                                }
                                                Label {
                                                    text: page.levelName(page.level.index).toUpperCase()
                                                    color: ThemeColors.inkOn(page.levelColor, page.colorOr(page.level.textColor, "white"))
                                                    font.bold: true
                                                    font.pointSize: ThemeColors.fontLead
                                                }
                                            }
                                        }
                                        Label {
                                            visible: (Number(page.level.stars) || 0) > 0
                                            text: HomeTexts.stars(page.level)
                                            color: ThemeColors.readable(page.levelColor)
                                            font.pointSize: ThemeColors.fontHeadline
                                        }
                                        // Drawn, not a glyph: the page's font has no circled i.
                                        Rectangle {
                                            implicitWidth: helpI.implicitHeight
                                            implicitHeight: helpI.implicitHeight
                                            radius: width / 2
                                            color: "transparent"
                                            border.color: ThemeColors.mutedText
                                            border.width: 1
                                            Label {
                                                id: helpI
                                                anchors.centerIn: parent
                                                text: "i"
                                                color: ThemeColors.mutedText
                                                font.bold: true
                                                font.pointSize: ThemeColors.fontSmall
                                            }
                                            HoverHandler { id: levelHelpHover }
                                            ToolTip.visible: levelHelpHover.hovered
                                            ToolTip.delay: 300
                                            ToolTip.text: HomeTexts.levelHelp()
                                        }
                                    }
                                }
                                Item { Layout.fillWidth: true }
                                RowLayout {
                                    Layout.alignment: Qt.AlignTop
                                    spacing: 6
                                    Label {
                                        text: HomeTexts.fmt(page.level.rings)
                                        font.weight: Font.Light
                                        font.pointSize: ThemeColors.fontHeroLarge
                                    }
                                    Label {
                                        Layout.alignment: Qt.AlignBottom
                                        bottomPadding: 6
                                        text: qsTr("RINGS")
                                        color: ThemeColors.mutedText
                                        font.weight: Font.DemiBold
                                        font.pointSize: ThemeColors.fontTiny
                                    }
                                }
                            }
                            ProgressStrip {
                                objectName: "starBar"
                                Layout.fillWidth: true
                                visible: page.level.nextIndex !== undefined && page.level.nextIndex !== null
                                progress: Math.max(0, Math.min(100, Number(page.level.starPct) || 0)) / 100
                                fillColor: page.levelColor
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                textFormat: Text.StyledText
                                text: HomeTexts.progressLine(page.level)
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                                color: ThemeColors.mutedText
                                text: HomeTexts.weekLine(page.level)
                            }
                        }

                        ProgressTile {
                            objectName: "explorerTile"
                            visible: page.hasExplorer
                            tint: page.explorerColor

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                SteadyShape {
                                    Layout.alignment: Qt.AlignVCenter
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    antialiasing: true
                                    ShapePath {
                                        strokeColor: page.explorerColor
                                        strokeWidth: 2
                                        fillColor: "transparent"
                                        capStyle: ShapePath.RoundCap
                                        joinStyle: ShapePath.RoundJoin
                                        scale: Qt.size(1.5, 1.5)
                                        PathSvg { path: "M8 16l2 -6l6 -2l-2 6l-6 2 M12 3a9 9 0 0 1 0 18a9 9 0 0 1 0 -18 M12 3l0 2 M12 19l0 2 M3 12l2 0 M19 12l2 0" }
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 4
                                    TileHeading { text: qsTr("EXPLORER"); tint: page.explorerColor }
                                    Label {
                                        Layout.fillWidth: true
                                        wrapMode: Text.WordWrap
                                        textFormat: Text.StyledText
                                        color: ThemeColors.mutedText
                                        text: HomeTexts.explorerLine(page.explorer)
                                    }
                                }
                                SoftButton {
                                    implicitHeight: 34
                                    objectName: "notRiddenButton"
                                    fill: ThemeColors.fillUnderText(page.explorerColor)
                                    Layout.alignment: Qt.AlignTop
                                    visible: (Number(page.explorer.completed) || 0) < (Number(page.explorer.available) || 0)
                                    text: qsTr("Not ridden yet \u2192")
                                    onClicked: page.ridesRequested("topRated")
                                }
                            }
                            Item {
                                Layout.fillWidth: true
                                implicitHeight: 8
                                ProgressStrip {
                                    anchors.fill: parent
                                    progress: Math.max(0, Math.min(100, Number(page.explorer.pct) || 0)) / 100
                                    fillColor: page.explorerColor
                                }
                                Repeater {
                                    model: [25, 50, 75]
                                    Rectangle {
                                        required property int modelData
                                        x: parent.width * modelData / 100 - 1
                                        width: 2
                                        height: parent.height
                                        color: ThemeColors.veil
                                    }
                                }
                            }
                            // Each label stands on its tick; the ends keep inside the bar.
                            Item {
                                id: explorerScale
                                objectName: "explorerScale"
                                Layout.fillWidth: true
                                implicitHeight: scaleProbe.implicitHeight
                                Label { id: scaleProbe; visible: false; text: "0%"; font.pointSize: ThemeColors.fontNano }
                                Repeater {
                                    model: [0, 25, 50, 75, 100]
                                    Label {
                                        required property int modelData
                                        x: Math.max(0, Math.min(explorerScale.width - width, explorerScale.width * modelData / 100 - width / 2))
                                        text: modelData + "%"
                                        textFormat: Text.PlainText
                                        color: ThemeColors.mutedText
                                        font.pointSize: ThemeColors.fontNano
                                    }
                                }
                            }
                        }
                    }
                }

                // 7. Today's session of the rider's plan, else the next one ahead.
                HomeCard {
                    objectName: "trainingCard"
                    Layout.fillWidth: true
                    visible: page.onPlan
                    title: page.hasNextSession && page.nextSession.isToday === true ? qsTr("Today's training") : qsTr("Your training")
                    actionText: qsTr("My training")
                    onActionTriggered: page.trainingRequested()
                    Label {
                        Layout.fillWidth: true
                        text: HomeTexts.planLine(page.myPlan)
                        textFormat: Text.PlainText
                        color: ThemeColors.mutedText
                        elide: Text.ElideRight
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: page.hasNextSession
                        spacing: 20
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 2
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: page.nextSession.isToday === true ? qsTr("Today") : qsTr("Next \u2014 %1").arg(page.nextSession.dayText || "")
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                color: ThemeColors.mutedText
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: page.nextSession.name || ""
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                font.pointSize: ThemeColors.fontTitleSmall
                                color: pal.windowText
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: HomeTexts.sessionFacts(page.nextSession)
                                textFormat: Text.PlainText
                                color: ThemeColors.mutedText
                                elide: Text.ElideRight
                            }
                        }
                        WorkoutPowerGraph {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 3
                            Layout.preferredHeight: 70
                            powerSamples: page.nextSession.samples || []
                            maxPowerWatts: page.nextSession.maxPower || 1
                            workoutDurationSeconds: page.nextSession.graphSeconds || 1
                            ftp: page.training ? page.training.ftp : 200
                            ftpLineColor: pal.mid
                        }
                        PrimaryButton {
                            objectName: "chooseRideButton"
                            Layout.preferredWidth: 160
                            text: qsTr("Choose a Ride")
                            enabled: page.training !== null && typeof page.nextSession.key === "string" && page.nextSession.key !== ""
                            onClicked: page.training.rideSession(page.nextSession.userSessionID || 0)
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: !page.hasNextSession
                        text: qsTr("Nothing scheduled ahead \u2014 open My training to see your plan.")
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: ThemeColors.mutedText
                    }
                }

                // 8. The service's newest posts.
                ColumnLayout {
                    objectName: "whatsNew"
                    Layout.fillWidth: true
                    visible: page.posts.length > 0
                    spacing: 16
                    HomeTitleRow {
                        Layout.fillWidth: true
                        title: qsTr("What's new")
                        actionText: qsTr("All news")
                        actionExternal: true
                        onActionTriggered: page.home.openUrl(VelomiraWebsite.link("/news"))
                    }
                    // In a positioner, as the hero's facts are.
                    Grid {
                        objectName: "postGrid"
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        columns: page.wide ? 3 : 2
                        columnSpacing: 20
                        rowSpacing: 20
                        function cellWidth(i) { return PixelShares.cellWidth(width, Math.min(columns, postTiles.count), columnSpacing, i % columns) }
                        Repeater {
                            id: postTiles
                            model: page.posts
                            PostTile {
                                required property int index
                                readonly property var grid: parent
                                tileWidth: page.tileWidth(content.width, page.wide ? 3 : 2, page.posts.length, 20)
                                width: grid ? grid.cellWidth(index) : 0
                            }
                        }
                    }
                }

                // 9. The rider's scheduled rides.
                ColumnLayout {
                    objectName: "upNext"
                    Layout.fillWidth: true
                    visible: page.upNext.length > 0
                    spacing: 16
                    HomeTitleRow {
                        Layout.fillWidth: true
                        title: qsTr("Up next")
                        actionName: "allScheduledButton"
                        actionText: page.home && page.home.scheduledCount > 1
                                    ? qsTr("All %n scheduled ride(s)", "", page.home.scheduledCount) : ""
                        onActionTriggered: page.ridesRequested("scheduled")
                    }
                    Grid {
                        objectName: "upNextGrid"
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        columns: page.cardColumns
                        columnSpacing: 20
                        rowSpacing: 20
                        function cellWidth(i) { return PixelShares.cellWidth(width, Math.min(columns, upNextTiles.count), columnSpacing, i % columns) }
                        Repeater {
                            id: upNextTiles
                            model: page.upNext
                            RideTile {
                                required property int index
                                readonly property var grid: parent
                                tileWidth: page.tileWidth(content.width, page.cardColumns, page.upNext.length, 20)
                                width: grid ? grid.cellWidth(index) : 0
                            }
                        }
                    }
                }

                // 10. The rider's challenges and recent rides, side by side when both have rows.
                GridLayout {
                    objectName: "cardsGrid"
                    Layout.fillWidth: true
                    columns: page.wide && page.challenges.length > 0 && page.hasRides ? 2 : 1
                    columnSpacing: 24
                    rowSpacing: 24

                    HomeCard {
                        objectName: "challengesCard"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        visible: page.challenges.length > 0
                        title: qsTr("Your challenges")
                        actionText: qsTr("All challenges")
                        onActionTriggered: page.challengesRequested(0)
                        // In a positioner, as the hero's facts are. It takes its layout's width
                        // itself: a layout passes over an item without height, and rows as wide
                        // as their positioner give it none before.
                        Column {
                            objectName: "challengeRows"
                            Layout.fillWidth: true
                            width: parent ? parent.width : 0
                            spacing: 10
                            Repeater {
                                model: page.challenges
                                ColumnLayout {
                                    id: challengeRow
                                    required property var modelData
                                    required property int index
                                    readonly property bool badge: modelData.hasBadge === true
                                    width: parent ? parent.width : 0
                                    spacing: 0
                                    Rectangle {
                                        Layout.fillWidth: true
                                        Layout.bottomMargin: 12
                                        visible: challengeRow.index > 0
                                        implicitHeight: 1
                                        color: ThemeColors.hairline
                                    }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 16
                                        // Challenge artwork is drawn for a white ground.
                                        Rectangle {
                                            implicitWidth: 56
                                            implicitHeight: 56
                                            radius: 12
                                            color: "white"
                                            HomeImage {
                                                anchors.fill: parent
                                                anchors.margins: 6
                                                url: challengeRow.modelData.imageUrl || ""
                                                fillMode: Image.PreserveAspectFit
                                                color: "transparent"
                                                placeholderGround: "white"
                                            }
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 6
                                            Label {
                                                id: challengeName
                                                objectName: "challengeName"
                                                signal clicked()
                                                onClicked: page.challengesRequested(challengeRow.modelData.challengeID)
                                                Layout.fillWidth: true
                                                text: challengeRow.modelData.name || ""
                                                textFormat: Text.PlainText
                                                color: pal.windowText
                                                font.weight: Font.DemiBold
                                                font.pointSize: ThemeColors.fontCallout
                                                elide: Text.ElideRight
                                                Accessible.role: Accessible.Link
                                                Accessible.name: text
                                                activeFocusOnTab: true
                                                Keys.onPressed: (event) => {
                                                    if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return
                                                            && event.key !== Qt.Key_Enter)
                                                        return
                                                    event.accepted = true
                                                    if (!event.isAutoRepeat)
                                                        challengeName.clicked()
                                                }
                                                FocusRing { shown: challengeName.activeFocus; controlRadius: 4 }
                                                MouseArea {
                                                    anchors.fill: parent
                                                    cursorShape: Qt.PointingHandCursor
                                                    onClicked: challengeName.clicked()
                                                }
                                            }
                                            ProgressStrip {
                                                Layout.fillWidth: true
                                                progress: page.fraction(challengeRow.modelData)
                                                fillColor: challengeRow.badge ? ThemeColors.success : pal.highlight
                                            }
                                            RowLayout {
                                                Layout.fillWidth: true
                                                Label {
                                                    objectName: "challengeRides"
                                                    Layout.fillWidth: true
                                                    text: challengeRow.badge ? qsTr("\u2713 Badge earned")
                                                                             : qsTr("%1 of %n ride(s)", "", challengeRow.modelData.totalRides || 0)
                                                                                                     .arg(challengeRow.modelData.doneRides || 0)
                                                    textFormat: Text.PlainText
                                                    color: challengeRow.badge ? ThemeColors.successText : ThemeColors.mutedText
                                                    font.pointSize: ThemeColors.fontSmall
                                                    elide: Text.ElideRight
                                                }
                                                // The back-end sends -1 when the service did not say.
                                                Label {
                                                    objectName: "challengeDaysLeft"
                                                    readonly property int days: Number(challengeRow.modelData.daysLeft) || 0
                                                    visible: days >= 0
                                                    text: qsTr("%n day(s) left", "", days)
                                                    textFormat: Text.PlainText
                                                    color: ThemeColors.mutedText
                                                    font.pointSize: ThemeColors.fontSmall
                                                }
                                            }
                                        }
                                    }
                                    Item { implicitHeight: 12 }
                                }
                            }
                        }
                    }

                    HomeCard {
                        objectName: "recentRidesCard"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        visible: page.hasRides
                        title: qsTr("Recent rides")
                        actionText: qsTr("All activities")
                        actionExternal: true
                        onActionTriggered: page.home.openUrl(VelomiraWebsite.link("/user_rides"))
                        // In a positioner, as the challenges are.
                        Column {
                            objectName: "recentRows"
                            Layout.fillWidth: true
                            width: parent ? parent.width : 0
                            spacing: 10
                            Repeater {
                                model: page.recentRides
                                ColumnLayout {
                                    id: recentRow
                                    required property var modelData
                                    required property int index
                                    readonly property bool rings: String(modelData.ringsText || "") !== ""
                                    width: parent ? parent.width : 0
                                    spacing: 0
                                    Rectangle {
                                        Layout.fillWidth: true
                                        Layout.bottomMargin: 12
                                        visible: recentRow.index > 0
                                        implicitHeight: 1
                                        color: ThemeColors.hairline
                                    }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 14
                                        HomeImage {
                                            Layout.preferredWidth: 84
                                            Layout.preferredHeight: 56
                                            cornerRadius: 10
                                            url: recentRow.modelData.imageUrl || ""
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            Layout.minimumWidth: 0
                                            spacing: 3
                                            Label {
                                                Layout.fillWidth: true
                                                text: recentRow.modelData.rideName || ""
                                                textFormat: Text.PlainText
                                                color: pal.windowText
                                                font.weight: Font.DemiBold
                                                elide: Text.ElideRight
                                            }
                                            Label {
                                                Layout.fillWidth: true
                                                text: [recentRow.modelData.dateText || "", recentRow.modelData.durationText || "",
                                                       recentRow.modelData.distanceText || "", recentRow.modelData.elevationText || ""].join(page.separator)
                                                      + ((Number(recentRow.modelData.avgPwr) || 0) > 0
                                                         ? page.separator + QuantityTexts.power(Number(recentRow.modelData.avgPwr)) : "")
                                                textFormat: Text.PlainText
                                                color: ThemeColors.mutedText
                                                font.pointSize: ThemeColors.fontSmall
                                                // A second line beside the picture's height, before any figure is cut.
                                                wrapMode: Text.Wrap
                                                maximumLineCount: 2
                                                elide: Text.ElideRight
                                            }
                                        }
                                        DifficultyPill {
                                            uniform: false
                                            pillText: recentRow.rings ? recentRow.modelData.ringsText : (recentRow.modelData.difficultyText || "")
                                            pillColor: recentRow.rings ? (recentRow.modelData.ringsColor || "") : (recentRow.modelData.difficultyColor || "")
                                            pillTextColor: recentRow.rings ? (recentRow.modelData.ringsTextColor || "white") : "white"
                                            HoverHandler { id: ringsHover; enabled: recentRow.rings }
                                            ToolTip.visible: recentRow.rings && ringsHover.hovered && String(recentRow.modelData.ringsTierText || "") !== ""
                                            ToolTip.delay: 400
                                            ToolTip.text: recentRow.modelData.ringsTierText || ""
                                        }
                                        RideFlagButton {
                                            kind: "website"
                                            size: 24
                                            offColor: pal.windowText
                                            visible: String(recentRow.modelData.activityUrl || "") !== ""
                                            onClicked: page.home.openUrl(recentRow.modelData.activityUrl)
                                        }
                                        PrimaryButton {
                                            objectName: "rideAgainButton"
                                            text: qsTr("Ride again")
                                            onClicked: if (page.home) page.home.rideAgain(recentRow.modelData.rideID)
                                        }
                                    }
                                    Item { implicitHeight: 12 }
                                }
                            }
                        }
                    }
                }

                // 11. Well rated rides the rider has not done.
                ColumnLayout {
                    objectName: "topRated"
                    Layout.fillWidth: true
                    visible: page.topRatedCards.length > 0
                    spacing: 16
                    HomeTitleRow {
                        Layout.fillWidth: true
                        title: qsTr("Top rated rides you haven't done")
                        actionName: "allTopRatedButton"
                        actionText: qsTr("Show all")
                        onActionTriggered: page.ridesRequested("topRated")
                    }
                    Grid {
                        objectName: "topRatedGrid"
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        columns: page.cardColumns
                        columnSpacing: 20
                        rowSpacing: 20
                        function cellWidth(i) { return PixelShares.cellWidth(width, Math.min(columns, topRatedTiles.count), columnSpacing, i % columns) }
                        Repeater {
                            id: topRatedTiles
                            model: page.topRatedCards
                            RideTile {
                                required property int index
                                readonly property var grid: parent
                                tileWidth: page.tileWidth(content.width, page.cardColumns, page.topRatedCards.length, 20)
                                width: grid ? grid.cellWidth(index) : 0
                            }
                        }
                    }
                }
            }
        }
    }

    Pane {
        anchors.fill: parent
        visible: page.articleOpen
        padding: 0
        background: null
        font.family: page.fontFamily
        ArticleView {
            anchors.fill: parent
            home: page.home
        }
    }
}

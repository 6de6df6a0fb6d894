import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The application's one window: the offline banner, the banner of rides that
// wait to be stored, the navigation rail, the pages of the sections and the
// overlay into which dialogs are mounted. The native host drives the ride
// through the root properties and decides on closing; the back-ends of the
// sections come in as its initial properties, each optional, and go down to
// the pages as theirs.
ApplicationWindow {
    id: root

    signal closeRequested()

    readonly property int toolTipMaxWidth: 440
    property bool offline: false

    readonly property int pageRides: 0
    readonly property int pageRideStart: 1
    readonly property int pageHome: 3
    readonly property int pageChallenges: 4
    readonly property int pageTraining: 5
    readonly property int pageSettings: 6

    // What the window's host hands it as it is made: the page it opens on,
    // whether it opens windowed, and the back-ends of its sections.
    property string startScreen: ""
    property bool startWindowed: false
    property QtObject challenges: null
    property QtObject statusModel: null
    property QtObject home: null
    property QtObject rideStart: null
    property QtObject training: null
    property var webCatalog: null
    property QtObject localCatalog: null
    property QtObject catalogDetails: null
    property QtObject queueBuilder: null
    // The Settings page's host and its panes' back-ends, passed on to the page.
    // The rail reads the account's name and picture and the theme too; a
    // stand-in for the account needs only those.
    property QtObject settingsHost: null
    property QtObject account: null
    property GeneralPaneBackend general: null
    property RideExperiencePaneBackend rideExperience: null
    property RiderProfilePaneBackend rider: null
    property VideosPaneBackend videos: null
    property SensorsPaneBackend sensors: null
    property TrainerPaneBackend trainer: null
    property IntegrationsPaneBackend integrations: null

    property int normalPage: startPageFor(startScreen)
    property int originPage: pageRides
    property bool trainingPick: false
    property int trainingPickOrigin: pageTraining
    property bool rideActive: false
    property string rideSceneSource: ""
    // The scene's root properties, set before its source.
    property var rideSceneProperties: ({})
    property bool rideFullScreen: true
    property bool queueAdvancing: false
    property bool userFullScreen: false
    property string pendingSettingsPane: ""
    readonly property bool textInputHasActiveFocus: activeFocusItem !== null
                                                    && activeFocusItem.cursorPosition !== undefined
                                                    && activeFocusItem.selectedText !== undefined


    function startPageFor(screen) {
        switch (screen) {
        case "home": return pageHome
        case "challenges": return pageChallenges
        case "training": return pageTraining
        default: return pageRides
        }
    }

    function cancelTrainingPick(backToOrigin) {
        trainingPick = false
        if (training)
            training.cancelPendingRide()
        if (backToOrigin)
            normalPage = trainingPickOrigin
    }

    function openSettings(key) {
        if (rideActive) {
            pendingSettingsPane = key ? key : "general"
            return
        }
        if (trainingPick)
            cancelTrainingPick(false)
        settingsLoader.need()
        root.settingsPage.openPane(key)
        normalPage = pageSettings
    }

    function showChallenges(challengeId) {
        normalPage = pageChallenges
        if (challengeId > 0 && challenges)
            challenges.openChallenge(challengeId)
    }

    function selectPage(page) {
        if (trainingPick && page !== pageRides)
            cancelTrainingPick(false)
        if (page === pageTraining && normalPage === pageTraining && training && training.planOpen)
            training.closePlan()
        if (page === pageHome && home && home.articleOpen)
            home.closeArticle()
        if (page === pageChallenges && normalPage === pageChallenges && challenges && challenges.detailOpen)
            challenges.closeChallenge()
        if (page === pageSettings && root.settingsPage && root.settingsPage.currentKey === "account")
            root.settingsPage.openPane("general")
        normalPage = page
    }

    // Home's links into Rides: the list comes up filtered as the link says.
    function showRides(preset) {
        selectPage(pageRides)
        if (!webCatalog)
            return
        if (preset === "scheduled")
            webCatalog.showScheduledRides()
        else if (preset === "topRated")
            webCatalog.showTopRatedNotCompleted()
    }

    function escapedText(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    width: 1280
    height: 800
    minimumWidth: 1024
    minimumHeight: 700
    visible: true

    title: {
        var text = "Velomira " + Qt.application.version
        if (root.account && root.account.isLoggedIn) {
            var name = String(root.account.userName || "").trim()
            if (name.length > 0)
                text += " · " + name
        }
        if ((normalPage === pageRideStart || rideActive) && rideStart && rideStart.rideName)
            text += " - " + rideStart.rideName
        return text
    }

    visibility: {
        if (Qt.platform.os === "android" || Qt.platform.os === "ios")
            return Window.FullScreen
        if (rideActive || queueAdvancing)
            return rideFullScreen ? Window.FullScreen : Window.Windowed
        if (userFullScreen)
            return Window.FullScreen
        return startWindowed ? Window.Windowed : Window.Maximized
    }

    onClosing: function (close) {
        close.accepted = false
        root.closeRequested()
    }

    // The ride scene takes the keys again whenever the window comes back.
    // Untyped: the scene's own refocus is not known before it has loaded.
    readonly property var rideScene: rideLoader.item
    function refocusRideScene() {
        if (!rideScene)
            return
        // The scene's own refocus also knows which of its parts had the keys.
        if (typeof rideScene.refocus === "function")
            rideScene.refocus()
        else
            rideScene.forceActiveFocus()
    }

    onActiveChanged: {
        if (!rideActive)
            return
        console.info("[window] ride window " + (active ? "ACTIVATED" : "DEACTIVATED") + " focusItem=" + activeFocusItem)
        if (active)
            refocusRideScene()
    }

    // Off-ride the content keeps clear of what the system reserves; during a
    // ride the scene covers the whole window.
    readonly property real cutoutLeft: contentItem.x
    readonly property real cutoutTop: contentItem.y
    readonly property real cutoutRight: width - contentItem.x - contentItem.width
    readonly property real cutoutBottom: height - contentItem.y - contentItem.height

    function geometryLine(tag) {
        var scene = rideLoader.item as Item
        return "[geomdiag] " + tag
            + " rideActive=" + rideActive
            + " | shell=" + width + "x" + height
            + " | screen=" + Screen.width + "x" + Screen.height
            + " | screenAvail=" + Screen.desktopAvailableWidth + "x" + Screen.desktopAvailableHeight
            + " | dpr=" + Screen.devicePixelRatio
            + " | contentItem=" + contentItem.width + "x" + contentItem.height + "@" + contentItem.x + "," + contentItem.y
            + " | column=" + column.width + "x" + column.height
            + " | pageStack=" + pages.width + "x" + pages.height
            + " | rideLoader=" + rideLoader.width + "x" + rideLoader.height
            + " | rideItem=" + (scene ? scene.width + "x" + scene.height : "null")
            // This Qt reports no safe areas: the content item's margins are zero.
            + " | SafeArea t/b/l/r=0/0/0/0"
    }

    Timer {
        id: shellSizeLog
        interval: 400
        running: true
        onTriggered: {
            var compactCatalog = root.height > 0 && (root.height < 520
                || ((Qt.platform.os === "android" || Qt.platform.os === "ios") && root.width < 1400))
            console.info("[window] shell " + root.width + "x" + root.height + " visibility=" + root.visibility
                         + " compactCatalog=" + compactCatalog)
        }
    }
    onWidthChanged: shellSizeLog.restart()
    onHeightChanged: {
        shellSizeLog.restart()
        console.debug(geometryLine("heightChanged"))
    }
    Timer {
        id: settledLog
        interval: 800
        onTriggered: console.debug(root.geometryLine("settled+800ms"))
    }

    onRideActiveChanged: {
        console.debug(geometryLine("rideActiveChanged"))
        settledLog.restart()
        if (!rideActive && !queueAdvancing && pendingSettingsPane !== "") {
            var key = pendingSettingsPane
            pendingSettingsPane = ""
            Qt.callLater(function () { root.openSettings(key) })
        }
    }

    // The theme for the pages, the overlay's dialogs and the popups over them.
    ThemePalette.roles: ThemePalette.Controls

    // A ride's scene covers the whole window: a ground under it would be one
    // more full-window fill every frame, so the window's own clear shows instead.
    color: "black"
    background: Rectangle { color: root.palette.window; visible: !root.rideActive }

    Shortcut {
        sequence: "F"
        enabled: !root.rideActive && !root.textInputHasActiveFocus
        onActivated: root.userFullScreen = !root.userFullScreen
    }

    Connections {
        target: root.catalogDetails
        ignoreUnknownSignals: true
        function onPlayRequested() {
            root.originPage = root.trainingPick ? root.trainingPickOrigin : root.pageRides
            root.trainingPick = false
            root.normalPage = root.pageRideStart
        }
    }
    Connections {
        target: root.training
        ignoreUnknownSignals: true
        function onRideWorkoutRequested() {
            root.trainingPickOrigin = root.normalPage === root.pageHome ? root.pageHome : root.pageTraining
            root.trainingPick = true
            root.normalPage = root.pageRides
        }
    }
    Connections {
        target: root.home
        ignoreUnknownSignals: true
        function onOpenRideRequested() {
            root.originPage = root.pageHome
            root.normalPage = root.pageRideStart
        }
        function onOpenRideInRidesRequested() {
            if (root.trainingPick)
                root.cancelTrainingPick(false)
            catalogLoader.need()
            root.catalogPage.showWebTab()
            if (root.catalogPage.compact)
                root.catalogPage.showingDetails = true
            root.normalPage = root.pageRides
        }
    }
    Connections {
        target: root.challenges
        ignoreUnknownSignals: true
        function onOpenRideRequested() {
            root.originPage = root.pageChallenges
            root.normalPage = root.pageRideStart
        }
    }
    Connections {
        target: root.rideStart
        ignoreUnknownSignals: true
        function onBackRequested() { root.normalPage = root.originPage }
    }

    // Only the page on screen is built before the window's first frame; the
    // others are built after it, one at a time in the background, or at once
    // when first shown or asked for. A page's properties and signals are
    // wired with Binding and Connections beside its loader.
    // While riding, a page the rider does not come back to is let go of, its
    // pictures and items with it; it is built again after the ride, in the
    // background or when shown, from its back-end, which keeps its state.
    component PageLoader: Loader {
        id: pageLoader
        required property bool shown
        // False while the rider, riding, cannot come back to the page.
        required property bool kept
        // Built at once, before anything else may use it.
        property bool needed: false
        property bool preloaded: false
        readonly property bool ready: status === Loader.Ready

        function need() { needed = true }

        onShownChanged: if (shown) needed = true
        onKeptChanged: if (!kept) { needed = false; preloaded = false }
        Component.onCompleted: if (shown) needed = true
        active: kept && (needed || preloaded)
        asynchronous: !needed

        // A page out of sight is out of the window too, and hidden: an unseen
        // item that changes still costs the window a frame, so a page whose
        // data arrives behind another would draw the window again for nothing.
        Binding {
            target: pageLoader.item
            when: pageLoader.ready
            property: "parent"
            value: pageLoader.shown ? pageLoader : null
        }
        Binding {
            target: pageLoader.item
            when: pageLoader.ready
            property: "visible"
            value: pageLoader.shown
        }
    }
    // The page the ride was started from, the one the ride ends on and Rides
    // (where a queue ends, with its tab, map and list as they were) stay.
    function keptWhileRiding(page) {
        return !rideActive || page === normalPage || page === originPage || page === pageRides
    }
    readonly property CatalogPage catalogPage: catalogLoader.item as CatalogPage
    readonly property SettingsPage settingsPage: settingsLoader.item as SettingsPage
    readonly property var pageLoaders: [catalogLoader, rideStartLoader, homeLoader, challengesLoader,
                                        trainingLoader, settingsLoader]

    // One page after another once the window stands: the host sets this
    // after the window's first frame.
    property bool preloadPages: false
    onPreloadPagesChanged: preloadNextPage()
    Component.onCompleted: {
        // The pages let go of during a ride come back one at a time after it.
        for (var i = 0; i < pageLoaders.length; ++i) {
            pageLoaders[i].loaded.connect(preloadNextPage)
            pageLoaders[i].keptChanged.connect(preloadNextPage)
        }
        console.debug(geometryLine("onCompleted"))
    }

    function preloadNextPage() {
        if (!preloadPages)
            return
        for (var i = 0; i < pageLoaders.length; ++i) {
            var loader = pageLoaders[i]
            if (loader.status === Loader.Loading)
                return
            if (!loader.active && loader.kept) {
                loader.preloaded = true
                return
            }
        }
    }

    // A section whose screen is not built yet: its title on an empty page.
    component EmptyPage: Item {
        property string title
        property bool active: false
        objectName: "page:" + title

        Label {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 32
            text: parent.title
            font.pointSize: ThemeColors.fontDisplayLarge
            font.bold: true
            color: root.palette.windowText
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: root.rideActive ? -root.cutoutLeft : 0
        anchors.topMargin: root.rideActive ? -root.cutoutTop : 0
        anchors.rightMargin: root.rideActive ? -root.cutoutRight : 0
        anchors.bottomMargin: root.rideActive ? -root.cutoutBottom : 0
        spacing: 0

        Rectangle {
            id: offlineBanner
            objectName: "offlineBanner"
            Layout.fillWidth: true
            readonly property bool shown: root.offline && !root.rideActive
            visible: shown
            Layout.preferredHeight: shown ? offlineLabel.implicitHeight + 16 : 0
            color: "#F5A623"

            Label {
                id: offlineLabel
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.bold: true
                color: "#1A1A1A"
                // Kept rides are said to be shown only where there are any:
                // the Rides list says so otherwise.
                readonly property bool ridesKept: !!root.webCatalog && root.webCatalog.sourceCount > 0
                text: ridesKept ? qsTr("⚠  You are offline. Cached rides are shown; uploads and live-session features are paused until your connection returns.")
                                : qsTr("⚠  You are offline. Uploads and live-session features are paused until your connection returns.")
            }
        }

        // Rides that wait for the activity database, or that it did not take,
        // told until they are stored; the second with a Try Again.
        Rectangle {
            id: storageBanner
            objectName: "rideStorageBanner"
            Layout.fillWidth: true
            readonly property var status: root.statusModel
            readonly property string unstored: status && status.unstoredRidesNotice ? status.unstoredRidesNotice : ""
            readonly property string notice: unstored !== "" ? unstored
                                             : status && status.rideStorageNotice ? status.rideStorageNotice : ""
            readonly property bool shown: notice !== "" && !root.rideActive
            visible: shown
            Layout.preferredHeight: shown ? Math.max(storageLabel.implicitHeight,
                                                     storeAgain.visible ? storeAgain.implicitHeight : 0) + 16 : 0
            color: "#F5A623"

            Label {
                id: storageLabel
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: storeAgain.visible ? storeAgain.left : parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font.bold: true
                color: "#1A1A1A"
                text: "⚠  " + storageBanner.notice
            }

            SettingsButton {
                id: storeAgain
                objectName: "storeRidesAgain"
                visible: storageBanner.unstored !== ""
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                // The accent's own fill: the banner's ground would show through the quiet one.
                accent: true
                text: qsTr("Try Again")
                onClicked: storageBanner.status.storeUnstoredRides()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            NavRail {
                id: rail
                objectName: "navRail"
                Layout.fillHeight: true
                Layout.preferredWidth: implicitWidth
                visible: !root.rideActive
                items: [
                    { page: root.pageHome, label: qsTr("Home"), kind: "home",
                      badge: root.statusModel ? root.statusModel.retryUploadsVisible : false },
                    { page: root.pageRides, label: qsTr("Rides"), kind: "rides" },
                    { page: root.pageChallenges, label: qsTr("Challenges"), kind: "challenges" },
                    { page: root.pageTraining, label: qsTr("Training"), kind: "training" }
                ]
                bottomItems: {
                    var entries = [{ page: -3, label: qsTr("Theme"), kind: "theme", menu: "theme" }]
                    if (root.settingsHost && root.settingsHost.canCheckForUpdates)
                        entries.push({ page: -4, label: qsTr("Updates"), kind: "updates", action: "updates" })
                    entries.push({ page: -2, label: qsTr("Feedback"), kind: "feedback", menu: "feedback" })
                    entries.push({ page: root.pageSettings, label: qsTr("Settings"), kind: "settings" })
                    return entries
                }
                themes: root.general ? root.general.availableThemes : []
                currentThemeId: root.general ? root.general.currentThemeId : ""
                sensorLights: root.statusModel ? [root.statusModel.powerSensor, root.statusModel.hrSensor,
                                                  root.statusModel.cadenceSensor, root.statusModel.speedSensor,
                                                  root.statusModel.trainerSensor] : []
                userSignedIn: root.account ? !!root.account.isLoggedIn : false
                userName: root.account ? (root.account.userName || "") : ""
                userPicture: root.account ? (root.account.userPictureDataUrl || "") : ""
                settingsPageIndex: root.pageSettings
                accountShown: root.normalPage === root.pageSettings && !!root.settingsPage && root.settingsPage.currentKey === "account"
                currentPage: root.normalPage === root.pageRideStart ? root.originPage
                             : root.trainingPick ? root.trainingPickOrigin : root.normalPage

                onPageSelected: function (page) { root.selectPage(page) }
                onSensorsRequested: root.openSettings("sensors")
                onAccountRequested: root.openSettings("account")
                onThemeSelected: function (themeId) {
                    if (root.general)
                        root.general.currentThemeId = themeId
                }
                onActionTriggered: function (action) {
                    if (action === "updates" && root.settingsHost)
                        root.settingsHost.checkForUpdates()
                }
                onFeedbackRequested: function (which) {
                    if (root.statusModel)
                        ExternalLinks.open(which === "issue" ? root.statusModel.issueUrl : root.statusModel.feedbackUrl)
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Rectangle {
                    id: pickBanner
                    objectName: "roadPickingBanner"
                    Layout.fillWidth: true
                    readonly property bool shown: root.trainingPick && root.normalPage === root.pageRides
                                                  && !root.rideActive
                    visible: shown
                    Layout.preferredHeight: shown ? pickRow.implicitHeight + 16 : 0
                    color: root.palette.highlight

                    RowLayout {
                        id: pickRow
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 12
                        spacing: 12

                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            textFormat: Text.StyledText
                            color: root.palette.highlightedText
                            text: qsTr("Choose a Ride for <b>%1</b>, then Select Ride.")
                                  .arg(root.escapedText(root.training ? (root.training.pendingTitle || "") : ""))
                        }
                        // On the window's own ground: its words would not read
                        // through the button's faint fill on the accent.
                        Rectangle {
                            implicitWidth: cancelPick.implicitWidth
                            implicitHeight: cancelPick.implicitHeight
                            radius: 10
                            color: root.palette.window
                            SettingsButton {
                                id: cancelPick
                                anchors.fill: parent
                                text: qsTr("Cancel")
                                onClicked: root.cancelTrainingPick(true)
                            }
                        }
                    }
                }

                StackLayout {
                    id: pages
                    objectName: "pageStack"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: root.rideActive ? 2 : root.normalPage

                    PageLoader {
                        id: catalogLoader
                        shown: pages.currentIndex === root.pageRides
                        kept: root.keptWhileRiding(root.pageRides)
                        sourceComponent: CatalogPage {}
                        Binding { target: catalogLoader.item; when: catalogLoader.ready; property: "webModel"; value: root.webCatalog }
                        Binding { target: catalogLoader.item; when: catalogLoader.ready; property: "localModel"; value: root.localCatalog }
                        Binding { target: catalogLoader.item; when: catalogLoader.ready; property: "details"; value: root.catalogDetails }
                        Binding { target: catalogLoader.item; when: catalogLoader.ready; property: "queue"; value: root.queueBuilder }
                        Binding { target: catalogLoader.item; when: catalogLoader.ready; property: "offline"; value: root.offline }
                    }
                    PageLoader {
                        id: rideStartLoader
                        shown: pages.currentIndex === root.pageRideStart
                        kept: root.keptWhileRiding(root.pageRideStart)
                        sourceComponent: RideDetails {}
                        Binding { target: rideStartLoader.item; when: rideStartLoader.ready; property: "m"; value: root.rideStart }
                        Binding { target: rideStartLoader.item; when: rideStartLoader.ready; property: "offline"; value: root.offline }
                        Binding {
                            target: rideStartLoader.item
                            when: rideStartLoader.ready
                            property: "backText"
                            value: root.originPage === root.pageHome ? qsTr("Back to Home")
                                   : root.originPage === root.pageChallenges ? qsTr("Back to Challenges")
                                   : root.originPage === root.pageTraining ? qsTr("Back to Training")
                                   : qsTr("Back to Rides")
                        }
                    }
                    Loader {
                        id: rideLoader
                        objectName: "rideLoader"
                        // The scene is made with the ride screen's objects as
                        // its root's properties, so its source is set, not bound.
                        readonly property string wanted: root.rideActive ? root.rideSceneSource : ""
                        onWantedChanged: rideLoader.mount()
                        Component.onCompleted: rideLoader.mount()
                        function mount() {
                            if (rideLoader.wanted === "")
                                rideLoader.source = ""
                            else
                                rideLoader.setSource(rideLoader.wanted, root.rideSceneProperties)
                        }
                        onLoaded: {
                            root.requestActivate()
                            item.forceActiveFocus()
                        }
                        // Kept live while the scene exists, so its corner controls stay clear.
                        Binding {
                            target: rideLoader.item
                            when: rideLoader.item !== null
                            property: "cutoutLeft"
                            value: root.cutoutLeft
                            restoreMode: Binding.RestoreNone
                        }
                        Binding {
                            target: rideLoader.item
                            when: rideLoader.item !== null
                            property: "cutoutTop"
                            value: root.cutoutTop
                            restoreMode: Binding.RestoreNone
                        }
                    }
                    PageLoader {
                        id: homeLoader
                        shown: pages.currentIndex === root.pageHome
                        kept: root.keptWhileRiding(root.pageHome)
                        sourceComponent: HomePage {}
                        Binding { target: homeLoader.item; when: homeLoader.ready; property: "home"; value: root.home }
                        Binding { target: homeLoader.item; when: homeLoader.ready; property: "training"; value: root.training }
                        Binding { target: homeLoader.item; when: homeLoader.ready; property: "status"; value: root.statusModel }
                        Binding { target: homeLoader.item; when: homeLoader.ready; property: "active"; value: homeLoader.shown }
                        Binding { target: homeLoader.item; when: homeLoader.ready; property: "offline"; value: root.offline }
                        Connections {
                            target: homeLoader.item
                            ignoreUnknownSignals: true
                            function onChallengesRequested(id) { root.showChallenges(id) }
                            function onBrowseRidesRequested() { root.showRides("") }
                            function onTrainingRequested() { root.selectPage(root.pageTraining) }
                            function onRidesRequested(preset) { root.showRides(preset) }
                        }
                    }
                    PageLoader {
                        id: challengesLoader
                        shown: pages.currentIndex === root.pageChallenges
                        kept: root.keptWhileRiding(root.pageChallenges)
                        sourceComponent: ChallengesPage {}
                        Binding { target: challengesLoader.item; when: challengesLoader.ready; property: "backend"; value: root.challenges }
                        Binding { target: challengesLoader.item; when: challengesLoader.ready; property: "active"; value: challengesLoader.shown }
                        Binding { target: challengesLoader.item; when: challengesLoader.ready; property: "offline"; value: root.offline }
                    }
                    PageLoader {
                        id: trainingLoader
                        shown: pages.currentIndex === root.pageTraining
                        kept: root.keptWhileRiding(root.pageTraining)
                        sourceComponent: TrainingPage {}
                        Binding { target: trainingLoader.item; when: trainingLoader.ready; property: "t"; value: root.training }
                        Binding { target: trainingLoader.item; when: trainingLoader.ready; property: "active"; value: trainingLoader.shown }
                        Binding { target: trainingLoader.item; when: trainingLoader.ready; property: "offline"; value: root.offline }
                        Connections {
                            target: trainingLoader.item
                            ignoreUnknownSignals: true
                            function onSettingsRequested(key) { root.openSettings(key) }
                        }
                    }
                    PageLoader {
                        id: settingsLoader
                        shown: pages.currentIndex === root.pageSettings
                        kept: root.keptWhileRiding(root.pageSettings)
                        // Made from its file with its host and its panes' back-ends set
                        // as it is made, so that it never refreshes or makes a pane without them.
                        Component.onCompleted: setSource(Qt.resolvedUrl("SettingsPage.qml"), {
                            host: root.settingsHost,
                            general: root.general,
                            rideExperience: root.rideExperience,
                            account: root.account as AccountPaneBackend,
                            rider: root.rider,
                            videos: root.videos,
                            sensors: root.sensors,
                            trainer: root.trainer,
                            integrations: root.integrations
                        })
                        Binding { target: settingsLoader.item; when: settingsLoader.ready; property: "active"; value: settingsLoader.shown }
                    }
                }
            }
        }
    }

    Item {
        id: overlayLayer
        anchors.fill: parent
        z: 1000

        Rectangle {
            anchors.fill: parent
            color: "#A6000000"
            visible: overlayContent.children.length > 0

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                preventStealing: true
            }
        }

        Item {
            id: overlayContent
            objectName: "overlayContent"
            anchors.fill: parent
        }
    }

    // Long tips wrap and grow taller instead of stretching across the window.
    Item {
        visible: false
        Component.onCompleted: {
            var tip = ToolTip.toolTip
            if (!tip)
                return
            tip.implicitWidth = Qt.binding(function () {
                return Math.min(root.toolTipMaxWidth,
                                Math.max(tip.implicitBackgroundWidth + tip.leftInset + tip.rightInset,
                                         tip.implicitContentWidth + tip.leftPadding + tip.rightPadding))
            })
        }
    }

    CalmToolTips {}
}

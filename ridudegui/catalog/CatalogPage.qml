import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.settings
import velomira

// The ride catalogue: the web catalogue and the rides on this computer, each
// a filter bar above its cards, and the chosen ride beside them.
Item {
    id: page

    property string title: qsTr("Rides")
    property bool active: false
    // The computer has no network (the shell's offline banner shows).
    property bool offline: false
    property var webModel: null
    property var localModel: null
    readonly property var current: tabs.currentIndex === 0 ? webModel : localModel
    // The active tab shows no ride at all, so there is none to show details of.
    readonly property bool activeTabEmpty: !!current && current.ridesFound === 0
    // The same rule as the filter bar's and the details pane's, so the three switch together.
    readonly property bool compact: Window.window ? (Window.window.height > 0
        && (Window.window.height < 520 || ((Qt.platform.os === "android" || Qt.platform.os === "ios") && Window.window.width < 1400)))
        : false
    property bool showingDetails: false
    property var details: null
    property var queue: null
    property bool buildQueueMode: false
    property bool mapMode: false
    // The ride of the last selection accepted from the active tab: what a tap adds to the queue.
    property var pendingRlv: null

    objectName: "page:" + title

    // A live change between light and dark themes reaches every control.
    ThemePalette.roles: ThemePalette.Controls | ThemePalette.Link

    function showWebTab() { tabs.currentIndex = 0 }

    // The active tab's selection again, so that the pane shows that tab's ride.
    function reselectActive() {
        // Read from the tab bar itself: the page's own binding may not have followed yet.
        const m = tabs.currentIndex === 0 ? webModel : localModel
        if (m)
            m.selectRow(m.currentRow >= 0 ? m.currentRow : 0)
    }

    // A tab's map is active exactly while it is on screen.
    function mapActive(tabIndex) {
        return page.visible && tabs.currentIndex === tabIndex && (!compact || !showingDetails)
    }

    function addPendingToQueue() {
        if (queue && pendingRlv)
            queue.addRide(pendingRlv, 0)
    }

    function acceptSelection(tabIndex, rlv) {
        if (tabs.currentIndex !== tabIndex)
            return
        pendingRlv = rlv
        if (!buildQueueMode && details)
            details.setRlv(rlv)
    }

    function handleRideTapped() {
        if (buildQueueMode)
            addPendingToQueue()
        else if (compact)
            showingDetails = true
    }

    function handleRideActivated() {
        if (buildQueueMode)
            addPendingToQueue()
        else if (details && details.selectRideEnabled)
            details.selectRide()
    }

    onCompactChanged: if (!compact) showingDetails = false
    Component.onCompleted: reselectActive()
    // The window hands the back-ends over just after it made the page: once
    // they are all in, the pane shows the active tab's ride, as on a page
    // made with them.
    Timer {
        id: reselectWhenIn
        interval: 0
        onTriggered: page.reselectActive()
    }
    onWebModelChanged: reselectWhenIn.restart()
    onLocalModelChanged: reselectWhenIn.restart()
    onDetailsChanged: reselectWhenIn.restart()

    Settings {
        category: "catalog"
        property alias mapMode: page.mapMode
    }
    Connections {
        target: page.webModel
        ignoreUnknownSignals: true
        function onRowSelected(rlv, courseNr) { page.acceptSelection(0, rlv) }
        function onPresetApplied(completedOption, sortField) {
            page.showWebTab()
            page.showingDetails = false
        }
    }
    Connections {
        target: page.localModel
        ignoreUnknownSignals: true
        function onRowSelected(rlv, courseNr) { page.acceptSelection(1, rlv) }
    }

    readonly property color accentSoft: ThemeColors.accentSoft


    Rectangle {
        anchors.fill: parent
        color: page.palette.window
    }

    RowLayout {
        id: pageRow
        anchors.fill: parent
        anchors.leftMargin: page.compact ? 8 : 20
        anchors.rightMargin: page.compact ? 8 : 20
        anchors.topMargin: page.compact ? 6 : 14
        anchors.bottomMargin: page.compact ? 6 : 16
        spacing: page.compact ? 8 : 20

        Pane {
            id: listSide
            objectName: "catalogList"
            padding: 0
            background: null
            font.family: "Inter"
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: page.compact ? -1 : pageRow.width * 3 / 5
            Layout.minimumWidth: page.compact ? 0 : 300
            visible: !(page.compact && page.showingDetails)

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                SettingsButton {
                    objectName: "reviewQueueButton"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    visible: page.compact && page.buildQueueMode
                    readonly property int count: page.queue ? page.queue.count : 0
                    text: count > 0 ? qsTr("Review queue (%1)  ▸").arg(count) : qsTr("Queue is empty — tap rides to add")
                    enabled: count > 0
                    accent: count > 0
                    onClicked: page.showingDetails = true
                }

                GridLayout {
                    id: tabRow
                    Layout.fillWidth: true
                    columnSpacing: 8
                    rowSpacing: 10
                    // Implicit sizes only, which do not follow the column's width: no binding loop.
                    // In Build a Queue mode the hint needs its whole line beside the tiles too.
                    readonly property real tilesWidth: viewSwitch.implicitWidth + queueTile.implicitWidth + 3 * 8
                    readonly property bool twoRows: listSide.width < tabs.implicitWidth + tilesWidth + 48
                                                    + (page.buildQueueMode ? buildQueueHint.implicitWidth : 0)
                    columns: twoRows ? 3 : 4

                    PageTabBar {
                        id: tabs
                        objectName: "catalogTabs"
                        Layout.row: tabRow.twoRows ? 1 : 0
                        Layout.column: 0
                        Layout.columnSpan: tabRow.twoRows ? 3 : 1
                        Layout.alignment: Qt.AlignLeft | Qt.AlignBottom
                        onCurrentIndexChanged: page.reselectActive()
                        model: [
                            { text: qsTr("Velomira Web Rides"), name: "webTab" },
                            { text: qsTr("Locally installed rides"), name: "localTab" }
                        ]
                    }
                    Label {
                        id: buildQueueHint
                        objectName: "buildQueueHint"
                        Layout.row: 0
                        Layout.column: tabRow.twoRows ? 0 : 1
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        horizontalAlignment: Text.AlignRight
                        // Where even its own line is too short, it wraps rather than being cut.
                        wrapMode: Text.WordWrap
                        color: ThemeColors.mutedText
                        font.pointSize: ThemeColors.fontSmall
                        text: qsTr("Click rides to add them; they'll play back-to-back.")
                        opacity: page.buildQueueMode ? 1 : 0
                    }
                    Rectangle {
                        id: viewSwitch
                        objectName: "viewSwitch"
                        Layout.row: 0
                        Layout.column: tabRow.twoRows ? 1 : 2
                        Layout.alignment: Qt.AlignVCenter
                        Layout.bottomMargin: tabRow.twoRows ? 0 : 6
                        radius: 10
                        color: ThemeColors.surface
                        implicitHeight: buildQueueSwitch.implicitHeight + 10
                        implicitWidth: viewRow.implicitWidth + 6
                        Row {
                            id: viewRow
                            anchors.centerIn: parent
                            spacing: 2
                            ViewChoice {
                                objectName: "listChoice"
                                height: viewSwitch.implicitHeight - 6
                                label: qsTr("List")
                                chosen: !page.mapMode
                                onPicked: page.mapMode = false
                            }
                            ViewChoice {
                                objectName: "mapChoice"
                                height: viewSwitch.implicitHeight - 6
                                label: qsTr("Map")
                                chosen: page.mapMode
                                onPicked: page.mapMode = true
                            }
                        }
                    }
                    Rectangle {
                        id: queueTile
                        objectName: "queueTile"
                        Layout.row: 0
                        Layout.column: tabRow.twoRows ? 2 : 3
                        Layout.alignment: Qt.AlignVCenter
                        Layout.bottomMargin: tabRow.twoRows ? 0 : 6
                        radius: 10
                        color: page.buildQueueMode ? page.accentSoft : ThemeColors.surface
                        border.width: page.buildQueueMode ? 1 : 0
                        border.color: ThemeColors.accentBorder
                        implicitHeight: buildQueueSwitch.implicitHeight + 10
                        implicitWidth: buildQueueSwitch.implicitWidth + 20
                        SettingsSwitch {
                            id: buildQueueSwitch
                            objectName: "buildQueueSwitch"
                            anchors.centerIn: parent
                            text: qsTr("Build a Queue")
                            font.weight: Font.DemiBold
                            checked: page.buildQueueMode
                            onToggled: page.buildQueueMode = checked
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    Layout.bottomMargin: page.compact ? 6 : 12
                    color: ThemeColors.hairline
                }

                StackLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: tabs.currentIndex
                    CatalogTab {
                        objectName: "webCatalogTab"
                        m: page.webModel
                        mapName: "webMap"
                        mapMode: page.mapMode
                        mapActive: page.mapActive(0)
                        offline: page.offline
                        onRideTapped: page.handleRideTapped()
                        onRideActivated: page.handleRideActivated()
                    }
                    CatalogTab {
                        objectName: "localCatalogTab"
                        m: page.localModel
                        mapName: "localMap"
                        mapMode: page.mapMode
                        mapActive: page.mapActive(1)
                        onBrowseWebRides: tabs.currentIndex = 0
                        onRideTapped: page.handleRideTapped()
                        onRideActivated: page.handleRideActivated()
                    }
                }
            }
        }

        // The chosen ride's details, or the ride queue in Build a Queue mode.
        ColumnLayout {
            id: rightColumn
            objectName: "catalogDetails"
            Layout.preferredWidth: page.compact ? -1 : pageRow.width * 2 / 5
            Layout.minimumWidth: page.compact ? 0 : 360
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.compact || page.showingDetails
            spacing: 4

            SettingsButton {
                objectName: "addMoreRidesButton"
                Layout.fillWidth: true
                visible: page.compact && page.buildQueueMode
                text: "◀  " + qsTr("Add more rides")
                onClicked: page.showingDetails = false
            }
            VideoDetails {
                id: videoDetails
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !page.buildQueueMode && !page.activeTabEmpty
                b: page.details
                onBackRequested: page.showingDetails = false
            }
            // An empty list has no selection: the pane says so rather than
            // showing a ride that the list no longer offers.
            Item {
                objectName: "noRideSelected"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !page.buildQueueMode && page.activeTabEmpty
                ColumnLayout {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 40, 360)
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        font.family: "Inter"
                        font.pointSize: ThemeColors.fontHeadline
                        font.weight: Font.DemiBold
                        color: page.palette.windowText
                        text: qsTr("No ride selected")
                    }
                    Label {
                        objectName: "noRideReason"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        font.family: "Inter"
                        color: ThemeColors.mutedText
                        text: page.current && page.current.loading && !page.offline
                              ? qsTr("The rides are still loading.")
                              : qsTr("The list shows no ride to pick.")
                    }
                }
            }
            QueueBuilder {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.buildQueueMode
                q: page.queue
            }
        }
    }

    // One half of the List | Map switch.
    component ViewChoice: Rectangle {
        id: choice
        property string label
        property bool chosen: false
        signal picked()
        radius: 8
        implicitWidth: choiceLabel.implicitWidth + 28
        implicitHeight: choiceLabel.implicitHeight + 10
        width: implicitWidth
        color: chosen ? ThemeColors.surface3 : choiceMouse.containsMouse ? ThemeColors.surface2 : "transparent"
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checked: chosen
        Label {
            id: choiceLabel
            anchors.centerIn: parent
            text: choice.label
            font.family: "Inter"
            font.weight: choice.chosen ? Font.DemiBold : Font.Normal
            color: choice.chosen ? page.palette.windowText : ThemeColors.mutedText
        }
        MouseArea {
            id: choiceMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: choice.picked()
        }
    }

    // One tab: its filter bar above the grid or the map, or the reason there is nothing to show.
    component CatalogTab: ColumnLayout {
        id: catalogTab
        property var m: null
        property string mapName
        property bool mapActive: false
        property bool mapMode: false
        property bool offline: false
        signal browseWebRides()
        signal rideActivated()
        signal rideTapped()
        spacing: 12

        // Why a tab shows no ride, and what the rider can do about it. The
        // action is "reset", "browse", "retry", "signIn" or "" (no button).
        function emptyStateTexts(web, total, importTimedOut, failed, signInNeeded, offline) {
            if (total > 0)
                return {
                    title: qsTr("No rides match your filters"),
                    body: web ? qsTr("Try widening the elevation, difficulty, or distance ranges, or clear the search box to see all %n available ride(s).", "", total)
                              : qsTr("You have %1 local video(s), but none match your current filters. Try widening the search criteria.", "", total).arg(total),
                    button: qsTr("Reset filters"),
                    action: "reset"
                }
            if (!web)
                return {
                    title: qsTr("No local video files yet"),
                    body: qsTr("This tab shows your own video files (such as RLV or MP4) from the folders in Settings → Videos. Rides you download from Velomira stay on the Web Rides tab: turn on \"Downloaded only\" to see them."),
                    button: qsTr("Browse Web Rides"),
                    action: "browse"
                }
            if (signInNeeded)
                return {
                    title: qsTr("Sign in to see the web rides"),
                    body: qsTr("The ride catalog comes with your Velomira account. Your own video files are on the Locally installed rides tab."),
                    button: qsTr("Sign in"),
                    action: "signIn"
                }
            // An import that gave up keeps its own words and offers no button: the rider is told to restart.
            if (importTimedOut)
                return {
                    title: qsTr("Couldn't load rides"),
                    body: qsTr("Some ride data couldn't be downloaded. Check your internet connection and restart Velomira to try again."),
                    button: "",
                    action: ""
                }
            // The window's offline banner says the kept rides are shown: none are kept yet.
            if (offline)
                return {
                    title: qsTr("You're offline"),
                    body: qsTr("No web rides are kept on this computer yet, so there are none to show offline. They come with the next connection; your own video files are on the Locally installed rides tab."),
                    button: qsTr("Try again"),
                    action: "retry"
                }
            if (failed)
                return {
                    title: qsTr("Couldn't load rides"),
                    body: qsTr("The ride service didn't send the catalog. Try again in a moment."),
                    button: qsTr("Try again"),
                    action: "retry"
                }
            return {
                title: qsTr("Loading rides…"),
                body: qsTr("The ride catalog is still loading. Give it a moment, or check your internet connection if this persists."),
                button: "",
                action: ""
            }
        }

        CatalogFilterBar {
            objectName: "filterBar"
            Layout.fillWidth: true
            m: catalogTab.m
            offline: catalogTab.offline
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property bool hasRows: !!catalogTab.m && catalogTab.m.ridesFound > 0
            CatalogView {
                anchors.fill: parent
                m: catalogTab.m
                visible: !catalogTab.mapMode && parent.hasRows
                onRideTapped: catalogTab.rideTapped()
                onRideActivated: catalogTab.rideActivated()
            }
            CatalogMap {
                objectName: catalogTab.mapName
                anchors.fill: parent
                m: catalogTab.m
                visible: catalogTab.mapMode && parent.hasRows
                active: visible && catalogTab.mapActive
                onRideTapped: catalogTab.rideTapped()
            }
            // Why there is no ride, centred in the list's room; where the
            // room is too short, scrolled to behind a shown scroll bar.
            Flickable {
                id: emptyScroll
                objectName: "emptyStateScroll"
                anchors.fill: parent
                visible: !!catalogTab.m && catalogTab.m.ridesFound === 0
                clip: true
                contentWidth: width
                // A short room keeps only a little margin round the words
                // before it scrolls.
                contentHeight: height >= emptyState.implicitHeight + 2 * 20 ? height
                               : Math.max(height, emptyState.implicitHeight + 2 * 6)
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: emptyScroll.contentHeight > emptyScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
            ColumnLayout {
                id: emptyState
                objectName: "emptyState"
                readonly property bool web: catalogTab.m ? catalogTab.m.webRides : false
                readonly property int total: catalogTab.m ? catalogTab.m.sourceCount : 0
                readonly property bool importTimedOut: catalogTab.m ? catalogTab.m.importTimedOut : false
                readonly property bool failed: catalogTab.m ? !!catalogTab.m.failed : false
                readonly property bool signInNeeded: catalogTab.m ? !!catalogTab.m.signInNeeded : false
                readonly property var texts: catalogTab.emptyStateTexts(web, total, importTimedOut, failed, signInNeeded,
                                                                        catalogTab.offline)
                // A room too short for the words at their size sets them
                // closer, the title a step smaller.
                readonly property bool shortRoom: emptyScroll.height < emptyBody.implicitHeight + emptyActionButton.implicitHeight + 110
                x: (emptyScroll.width - width) / 2
                y: (emptyScroll.contentHeight - height) / 2
                width: Math.min(emptyScroll.width - 40, 480)
                spacing: shortRoom ? 6 : 12
                visible: !!catalogTab.m && catalogTab.m.ridesFound === 0
                CalmBusyIndicator {
                    objectName: "loadingSpinner"
                    Layout.alignment: Qt.AlignHCenter
                    visible: running
                    running: emptyState.visible && !!catalogTab.m && !!catalogTab.m.loading && !catalogTab.offline
                }
                Label {
                    objectName: "emptyTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pointSize: emptyState.shortRoom ? ThemeColors.fontHeadline : ThemeColors.fontTitle
                    font.bold: true
                    color: palette.text
                    text: emptyState.texts.title
                }
                Label {
                    id: emptyBody
                    objectName: "emptyBody"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: ThemeColors.mutedText
                    text: emptyState.texts.body
                }
                SettingsButton {
                    id: emptyActionButton
                    objectName: "emptyAction"
                    Layout.alignment: Qt.AlignHCenter
                    accent: true
                    visible: text !== ""
                    text: emptyState.texts.button
                    onClicked: {
                        switch (emptyState.texts.action) {
                        case "browse": catalogTab.browseWebRides(); break
                        case "retry": catalogTab.m.retry(); break
                        case "signIn": catalogTab.m.requestSignIn(); break
                        default: catalogTab.m.resetFilters()
                        }
                    }
                }
            }
            }
        }
    }
}

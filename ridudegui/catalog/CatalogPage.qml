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
    property var webModel: typeof webBackend !== "undefined" ? webBackend : null
    property var localModel: typeof localBackend !== "undefined" ? localBackend : null
    readonly property var current: tabs.currentIndex === 0 ? webModel : localModel
    readonly property bool compact: Window.window ? (Window.window.height > 0 && Window.window.height < 520) : false
    property bool showingDetails: false
    property var details: typeof detailsBackend !== "undefined" ? detailsBackend : null
    property var queue: typeof queueBuilderBackend !== "undefined" ? queueBuilderBackend : null
    property bool buildQueueMode: false
    property bool mapMode: false
    // The ride of the last selection accepted from the active tab: what a tap adds to the queue.
    property var pendingRlv: null

    objectName: "page:" + title

    // A live change between light and dark themes reaches every control.
    SystemPalette { id: livePalette; colorGroup: SystemPalette.Active }
    palette.window: livePalette.window
    palette.windowText: livePalette.windowText
    palette.base: livePalette.base
    palette.alternateBase: livePalette.alternateBase
    palette.text: livePalette.text
    palette.button: livePalette.button
    palette.buttonText: livePalette.buttonText
    palette.highlight: livePalette.highlight
    palette.highlightedText: livePalette.highlightedText
    palette.link: livePalette.link
    palette.mid: livePalette.mid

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

    readonly property color mutedText: Qt.alpha(palette.windowText, 0.65)
    readonly property color hairline: Qt.alpha(palette.windowText, 0.09)
    readonly property color surface: Qt.alpha(palette.windowText, 0.045)
    readonly property color surface2: Qt.alpha(palette.windowText, 0.08)
    readonly property color surface3: Qt.alpha(palette.windowText, 0.13)
    readonly property color accentSoft: Qt.alpha(palette.highlight, 0.16)

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !(page.compact && page.showingDetails)
            spacing: 10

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

            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: page.title
                    font.family: "Inter"
                    font.pixelSize: 28
                    font.bold: true
                    color: page.palette.windowText
                }
                Item { Layout.preferredWidth: 16 }
                TabBar {
                    id: tabs
                    objectName: "catalogTabs"
                    onCurrentIndexChanged: page.reselectActive()
                    TabButton { text: qsTr("Web rides"); width: implicitWidth + 24 }
                    TabButton { text: qsTr("My rides"); width: implicitWidth + 24 }
                }
                Label {
                    objectName: "buildQueueHint"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    color: page.mutedText
                    font.pointSize: Qt.application.font.pointSize - 1
                    text: qsTr("Click rides to add them; they'll play back-to-back.")
                    opacity: page.buildQueueMode ? 1 : 0
                }
                Rectangle {
                    id: viewSwitch
                    objectName: "viewSwitch"
                    radius: 10
                    color: page.surface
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
                    radius: 10
                    color: page.buildQueueMode ? page.accentSoft : page.surface
                    border.width: page.buildQueueMode ? 1 : 0
                    border.color: Qt.alpha(page.palette.highlight, 0.6)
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

            CatalogFilterBar {
                id: webBar
                Layout.fillWidth: true
                visible: tabs.currentIndex === 0 && !!page.webModel
                m: page.webModel
                compact: page.compact
            }
            CatalogFilterBar {
                id: localBar
                Layout.fillWidth: true
                visible: tabs.currentIndex === 1 && !!page.localModel
                m: page.localModel
                compact: page.compact
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex
                Item {
                    CatalogView {
                        anchors.fill: parent
                        m: page.webModel
                        visible: !page.mapMode && !!page.webModel && page.webModel.ridesFound > 0
                        onRideTapped: page.handleRideTapped()
                        onRideActivated: page.handleRideActivated()
                    }
                    CatalogMap {
                        objectName: "webMap"
                        anchors.fill: parent
                        m: page.webModel
                        visible: page.mapMode && !!page.webModel && page.webModel.ridesFound > 0
                        active: visible && page.mapActive(0)
                        onRideTapped: page.handleRideTapped()
                    }
                    EmptyState { visible: !page.webModel || page.webModel.ridesFound === 0; m: page.webModel }
                }
                Item {
                    CatalogView {
                        anchors.fill: parent
                        m: page.localModel
                        visible: !page.mapMode && !!page.localModel && page.localModel.ridesFound > 0
                        onRideTapped: page.handleRideTapped()
                        onRideActivated: page.handleRideActivated()
                    }
                    CatalogMap {
                        objectName: "localMap"
                        anchors.fill: parent
                        m: page.localModel
                        visible: page.mapMode && !!page.localModel && page.localModel.ridesFound > 0
                        active: visible && page.mapActive(1)
                        onRideTapped: page.handleRideTapped()
                    }
                    EmptyState { visible: !page.localModel || page.localModel.ridesFound === 0; m: page.localModel }
                }
            }
        }

        // The chosen ride's details, or the ride queue in Build a Queue mode.
        ColumnLayout {
            id: rightColumn
            objectName: "catalogDetails"
            Layout.preferredWidth: page.compact ? -1 : Math.max(360, page.width * 2 / 5)
            Layout.minimumWidth: page.compact ? 0 : 360
            Layout.fillWidth: page.compact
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
                visible: !page.buildQueueMode
                b: page.details
                onBackRequested: page.showingDetails = false
            }
            QueueBuilder {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.buildQueueMode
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
        color: chosen ? page.surface3 : choiceMouse.containsMouse ? page.surface2 : "transparent"
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checked: chosen
        Label {
            id: choiceLabel
            anchors.centerIn: parent
            text: choice.label
            font.family: "Inter"
            font.weight: choice.chosen ? Font.DemiBold : Font.Normal
            color: choice.chosen ? page.palette.windowText : page.mutedText
        }
        MouseArea {
            id: choiceMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: choice.picked()
        }
    }

    component EmptyState: Item {
        property var m
        anchors.fill: parent
        ColumnLayout {
            anchors.centerIn: parent
            spacing: 8
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: !m || m.sourceCount === 0 ? qsTr("No rides here yet") : qsTr("No rides match your filters")
                font.family: "Inter"
                font.pixelSize: 18
                color: page.palette.windowText
            }
            Button {
                Layout.alignment: Qt.AlignHCenter
                visible: !!m && m.sourceCount > 0
                text: qsTr("Reset filters")
                onClicked: m.resetFilters()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
    // The ride details pane and the queue builder beside the rides.
    property bool buildQueueMode: false
    property var details: typeof detailsBackend !== "undefined" ? detailsBackend : null
    property var queue: typeof queueBuilderBackend !== "undefined" ? queueBuilderBackend : null
    property var pendingRide: null
    function addPendingToQueue() {
        if (page.queue && page.pendingRide)
            page.queue.addRide(page.pendingRide, 0)
    }
    function rideChosen(m, rlv) {
        if (m !== page.current)
            return
        page.pendingRide = rlv
        if (!page.buildQueueMode && page.details)
            page.details.setRlv(rlv)
    }
    function reselect() {
        if (page.current && page.current.ridesFound > 0)
            page.current.selectRow(Math.max(0, page.current.currentRow))
    }
    onCompactChanged: if (!compact) showingDetails = false
    Component.onCompleted: reselect()
    Connections {
        target: page.webModel
        ignoreUnknownSignals: true
        function onRowSelected(rlv, courseNr) { page.rideChosen(page.webModel, rlv) }
    }
    Connections {
        target: page.localModel
        ignoreUnknownSignals: true
        function onRowSelected(rlv, courseNr) { page.rideChosen(page.localModel, rlv) }
    }
    function onRideTapped() {
        if (page.buildQueueMode)
            page.addPendingToQueue()
        else if (page.compact)
            page.showingDetails = true
    }
    function onRideActivated() {
        if (page.buildQueueMode)
            page.addPendingToQueue()
        else if (page.details && page.details.selectRideEnabled)
            page.details.selectRide()
    }
    // Re-read whenever the selection or the rows change.
    readonly property var selectedRide: current && current.currentRow >= 0
                                        ? (current.modelRevision, current.rlvAt(current.currentRow)) : null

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

    readonly property color mutedText: Qt.alpha(palette.windowText, 0.65)
    readonly property color hairline: Qt.alpha(palette.windowText, 0.09)

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !(page.compact && page.showingDetails)
            spacing: 10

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
                    TabButton { text: qsTr("Web rides"); width: implicitWidth + 24 }
                    TabButton { text: qsTr("My rides"); width: implicitWidth + 24 }
                    onCurrentIndexChanged: page.reselect()
                }
                Item { Layout.fillWidth: true }
                Label {
                    visible: page.buildQueueMode
                    text: qsTr("Click rides to add them; they'll play back-to-back.")
                    color: page.mutedText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                }
                Switch {
                    objectName: "buildQueueSwitch"
                    text: qsTr("Build a Queue")
                    checked: page.buildQueueMode
                    onToggled: page.buildQueueMode = checked
                }
            }

            Button {
                objectName: "reviewQueue"
                Layout.fillWidth: true
                visible: page.compact && page.buildQueueMode
                enabled: !!page.queue && page.queue.count > 0
                highlighted: enabled
                text: enabled ? qsTr("Review queue (%1)").arg(page.queue.count) + "  ▸"
                              : qsTr("Queue is empty — tap rides to add")
                onClicked: page.showingDetails = true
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
                        visible: !!page.webModel && page.webModel.ridesFound > 0
                        onRideTapped: page.onRideTapped()
                        onRideActivated: page.onRideActivated()
                    }
                    EmptyState { visible: !page.webModel || page.webModel.ridesFound === 0; m: page.webModel }
                }
                Item {
                    CatalogView {
                        anchors.fill: parent
                        m: page.localModel
                        visible: !!page.localModel && page.localModel.ridesFound > 0
                        onRideTapped: page.onRideTapped()
                        onRideActivated: page.onRideActivated()
                    }
                    EmptyState { visible: !page.localModel || page.localModel.ridesFound === 0; m: page.localModel }
                }
            }
        }

        // The chosen ride's details, or the ride queue in Build a Queue mode.
        ColumnLayout {
            id: detailsColumn
            objectName: "catalogDetails"
            Layout.preferredWidth: page.compact ? -1 : Math.max(360, page.width * 2 / 5)
            Layout.minimumWidth: page.compact ? 0 : 360
            Layout.fillWidth: page.compact
            Layout.fillHeight: true
            visible: !page.compact || page.showingDetails
            spacing: 4
            Button {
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

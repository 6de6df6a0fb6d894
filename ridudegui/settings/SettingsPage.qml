import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The Settings section: the list of panes on the left, the chosen pane on the
// right. Every pane writes through to its back-end, so there is nothing to
// apply; panes are made on their first showing and then kept.
Rectangle {
    id: page
    objectName: "page:Settings"

    property bool active: false
    property string currentKey: "general"
    readonly property var panes: [
        { key: "general", label: qsTr("General") },
        { key: "rideExperience", label: qsTr("Ride Experience") },
        { key: "account", label: qsTr("Account") },
        { key: "rider", label: qsTr("Rider Profile") },
        { key: "videos", label: qsTr("Videos") },
        { key: "sensors", label: qsTr("Sensors") },
        { key: "trainer", label: qsTr("Trainer") },
        { key: "integrations", label: qsTr("Integrations") },
        { key: "about", label: qsTr("About") }
    ]
    readonly property int currentIndex: {
        for (let i = 0; i < panes.length; ++i) {
            if (panes[i].key === currentKey)
                return i
        }
        return 0
    }
    // Handed in by the window: the host the page refreshes and flushes, and
    // each pane's back-end. A pane without its back-end shows its rows empty.
    property QtObject host: null
    property GeneralPaneBackend general: null
    property RideExperiencePaneBackend rideExperience: null
    property AccountPaneBackend account: null
    property RiderProfilePaneBackend rider: null
    property VideosPaneBackend videos: null
    property SensorsPaneBackend sensors: null
    property TrainerPaneBackend trainer: null
    property IntegrationsPaneBackend integrations: null

    function openPane(key) {
        for (let i = 0; i < panes.length; ++i) {
            if (panes[i].key === key) {
                currentKey = key
                return
            }
        }
        currentKey = "general"
    }

    function refreshLater() {
        Qt.callLater(function () {
            if (page.host)
                page.host.refreshPanes()
        })
    }

    color: pal.window

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    ThemePalette.roles: ThemePalette.Controls | ThemePalette.Shades

    // Declared before the slots, so the page refreshes before a slot makes its pane.
    onActiveChanged: {
        if (!host)
            return
        if (active)
            host.refreshPanes()
        else
            host.flushSettings()
    }

    // A pane is made from its file on its first showing, with what the page
    // hands it (its back-end) set as it is made, so no binding of the pane
    // runs without it.
    component PaneSlot: Loader {
        id: slotLoader
        required property int slot
        required property string file
        property var initial: ({})
        property bool visited: false
        asynchronous: false
        Layout.fillWidth: true
        Layout.fillHeight: true

        function visitIfShown() {
            if (page.currentIndex !== slot || visited)
                return
            visited = true
            setSource(Qt.resolvedUrl(file), initial)
        }

        Connections {
            target: page
            function onCurrentIndexChanged() { slotLoader.visitIfShown() }
            function onActiveChanged() {
                if (page.active)
                    slotLoader.visitIfShown()
            }
        }
        Component.onCompleted: {
            if (page.active)
                visitIfShown()
        }
        onLoaded: page.refreshLater()
    }

    Pane {
        anchors.fill: parent
        padding: 0
        background: null
        font.family: "Inter"

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                id: list
                objectName: "paneList"
                Layout.fillHeight: true
                Layout.preferredWidth: 220
                color: pal.window

                Rectangle {
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: 1
                    color: ThemeColors.hairline
                }

                Flickable {
                    id: listFlick
                    objectName: "paneListFlick"
                    x: 0
                    y: 0
                    width: parent.width - 1
                    height: parent.height
                    clip: true
                    contentWidth: width
                    contentHeight: listColumn.implicitHeight + 48
                    interactive: contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        objectName: "paneListScrollBar"
                        policy: listFlick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                    }

                    ColumnLayout {
                        id: listColumn
                        x: 14
                        y: 24
                        width: listFlick.width - 28
                        spacing: 2

                        Label {
                            Layout.leftMargin: 12
                            Layout.bottomMargin: 14
                            text: qsTr("Settings")
                            font.pointSize: ThemeColors.fontDisplaySmall
                            font.bold: true
                            color: pal.windowText
                        }

                        // Rows a Repeater makes stand in a positioner, never straight in a layout:
                        // this Qt's layouts keep a dropped row until their next polish, and a new
                        // width before it arranges the row after it has gone.
                        // It takes its layout's width itself: a layout passes over an item
                        // without height, and rows as wide as their positioner give it none before.
                        Column {
                            objectName: "paneEntries"
                            Layout.fillWidth: true
                            width: parent ? parent.width : 0
                            visible: paneEntries.count > 0
                            spacing: 2
                            Repeater {
                                id: paneEntries
                                model: page.panes

                                delegate: Item {
                                    id: entry
                                    required property var modelData
                                    required property int index
                                    readonly property bool selected: index === page.currentIndex
                                    objectName: "paneEntry_" + modelData.key
                                    width: parent ? parent.width : 0
                                    implicitHeight: entryLabel.implicitHeight + 20

                                    Accessible.role: Accessible.PageTab
                                    Accessible.name: modelData.label

                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 10
                                        color: entry.selected ? ThemeColors.navSelected
                                             : entryMouse.containsMouse ? ThemeColors.rowHover
                                             : "transparent"
                                    }
                                    Rectangle {
                                        visible: entry.selected
                                        x: 0
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 3
                                        height: entry.height - 12
                                        radius: 1.5
                                        color: pal.highlight
                                    }
                                    Label {
                                        id: entryLabel
                                        x: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: entry.modelData.label
                                        font.weight: entry.selected ? Font.DemiBold : Font.Normal
                                        color: entry.selected ? pal.windowText : ThemeColors.mutedText
                                    }
                                    MouseArea {
                                        id: entryMouse
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: page.openPane(entry.modelData.key)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Item {
                id: area
                Layout.fillWidth: true
                Layout.fillHeight: true

                Label {
                    id: title
                    objectName: "paneTitle"
                    anchors.top: parent.top
                    anchors.topMargin: 24
                    anchors.left: parent.left
                    anchors.leftMargin: 32
                    text: page.panes[page.currentIndex].label
                    font.pointSize: ThemeColors.fontDisplayLarge
                    font.bold: true
                    color: pal.windowText
                }

                StackLayout {
                    id: stack
                    objectName: "paneStack"
                    anchors.top: title.bottom
                    anchors.bottom: parent.bottom
                    x: 24
                    width: Math.min(area.width - 48, 900)
                    clip: true
                    currentIndex: page.currentIndex

                    PaneSlot { slot: 0; file: "SettingsGeneralPane.qml"; initial: ({ m: page.general }) }
                    PaneSlot { slot: 1; file: "SettingsRideExperiencePane.qml"; initial: ({ m: page.rideExperience }) }
                    PaneSlot { slot: 2; file: "SettingsAccountPane.qml"; initial: ({ m: page.account }) }
                    PaneSlot { slot: 3; file: "SettingsRiderProfilePane.qml"; initial: ({ m: page.rider }) }
                    PaneSlot { slot: 4; file: "SettingsVideosPane.qml"; initial: ({ m: page.videos }) }
                    PaneSlot { slot: 5; file: "SettingsSensorsPane.qml"; initial: ({ m: page.sensors }) }
                    PaneSlot { slot: 6; file: "SettingsTrainerPane.qml"; initial: ({ m: page.trainer }) }
                    PaneSlot { slot: 7; file: "SettingsIntegrationsPane.qml"; initial: ({ m: page.integrations }) }
                    PaneSlot { slot: 8; file: "SettingsAboutPane.qml"; initial: ({ host: page.host }) }
                }
            }
        }
    }
}

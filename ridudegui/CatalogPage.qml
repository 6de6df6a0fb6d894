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
                }
                Item { Layout.fillWidth: true }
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
                        onRideTapped: if (page.compact) page.showingDetails = true
                    }
                    EmptyState { visible: !page.webModel || page.webModel.ridesFound === 0; m: page.webModel }
                }
                Item {
                    CatalogView {
                        anchors.fill: parent
                        m: page.localModel
                        visible: !!page.localModel && page.localModel.ridesFound > 0
                        onRideTapped: if (page.compact) page.showingDetails = true
                    }
                    EmptyState { visible: !page.localModel || page.localModel.ridesFound === 0; m: page.localModel }
                }
            }
        }

        Rectangle {
            id: details
            objectName: "catalogDetails"
            Layout.preferredWidth: page.compact ? -1 : Math.min(420, page.width * 0.34)
            Layout.fillWidth: page.compact
            Layout.fillHeight: true
            visible: !page.compact || page.showingDetails
            radius: 16
            color: Qt.alpha(page.palette.windowText, 0.045)
            readonly property bool hasRide: !!page.selectedRide && page.selectedRide.valid

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 10

                Rectangle {
                    Layout.fillWidth: true
                    // A short window still leaves room for the name and figures.
                    Layout.preferredHeight: Math.min(width * 9 / 16, details.height * 0.45)
                    radius: 12
                    clip: true
                    visible: details.hasRide && page.selectedRide.isWebRide && ("" + page.selectedRide.imageUrl) !== ""
                    color: Qt.alpha(page.palette.windowText, 0.08)
                    Image {
                        id: hero
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        readonly property string address: parent.visible ? "" + page.selectedRide.imageUrl : ""
                        source: address ? "image://rides/" + encodeURIComponent(address) : ""
                        Connections {
                            target: page.current
                            ignoreUnknownSignals: true
                            function onImageReady(url) {
                                if (("" + url) === hero.address) {
                                    hero.source = ""
                                    hero.source = "image://rides/" + encodeURIComponent(hero.address)
                                }
                            }
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: details.hasRide ? page.selectedRide.name : qsTr("No ride chosen")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: "Inter"
                    font.pixelSize: 22
                    font.bold: true
                    color: page.palette.windowText
                }
                Label {
                    Layout.fillWidth: true
                    visible: details.hasRide && !!page.current
                    text: visible ? [page.current.distanceTextFor(page.selectedRide).trim(),
                                     "↗ " + page.current.elevationTextFor(page.selectedRide),
                                     page.current.etaTextFor(page.selectedRide),
                                     page.current.difficultyPillText(page.selectedRide)].join("   ") : ""
                    color: page.mutedText
                    font.family: "Inter"
                }
                Label {
                    Layout.fillWidth: true
                    visible: details.hasRide && page.selectedRide.description !== ""
                    text: details.hasRide ? page.selectedRide.description : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 8
                    elide: Text.ElideRight
                    color: page.mutedText
                    font.family: "Inter"
                }
                Item { Layout.fillHeight: true }
                RowLayout {
                    Layout.fillWidth: true
                    visible: page.compact
                    Button {
                        Layout.fillWidth: true
                        text: "◀  " + qsTr("Back to list")
                        onClicked: page.showingDetails = false
                    }
                }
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

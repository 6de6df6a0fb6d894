import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The Challenges section: current, upcoming and past challenges in bands of
// cards; one challenge opens in place.
Item {
    id: page
    objectName: "page:Challenges"
    property var backend: null
    property bool active: false

    onActiveChanged: if (backend) backend.setActive(active)
    Component.onCompleted: if (backend) backend.setActive(active)
    // The shell may hand the back-end over after the page is built.
    onBackendChanged: if (backend) backend.setActive(active)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.base: pal.base
    palette.text: pal.text
    palette.button: pal.button
    palette.buttonText: pal.buttonText
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.mid: pal.mid

    Rectangle {
        anchors.fill: parent
        color: pal.window
    }
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.62)
    readonly property color hoverWash: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.06)
    readonly property color cardColor: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.05)
    readonly property bool anyChallenge: !!backend && (backend.live.length + backend.upcoming.length + backend.past.length) > 0

    function daysLeftText(days) {
        if (days === undefined || days < 0)
            return qsTr("Days left unknown")
        return days === 1 ? qsTr("1 day left") : qsTr("%1 days left").arg(days)
    }

    component ChallengeCard: Rectangle {
        id: card
        property var row: ({})
        width: 320
        height: 250
        radius: 12
        color: cardArea.containsMouse ? Qt.darker(page.cardColor, 1.0) : page.cardColor
        border.color: cardArea.containsMouse ? pal.highlight : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.08)
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 6
            RowLayout {
                spacing: 12
                HomeImage {
                    Layout.preferredWidth: 56
                    Layout.preferredHeight: 56
                    source: card.row.imageUrl || ""
                    fit: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: card.row.name || ""
                        textFormat: Text.PlainText
                        font.bold: true
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Label {
                        text: card.row.dateRangeText || ""
                        textFormat: Text.PlainText
                        color: page.mutedText
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: card.row.description || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: page.mutedText
            }
            ProgressStrip {
                Layout.fillWidth: true
                visible: card.row.status !== "upcoming"
                progress: card.row.progress || 0
            }
            Label {
                text: {
                    var parts = []
                    if (card.row.totalRides >= 0)
                        parts.push(qsTr("%1 of %2 rides").arg(Math.max(0, card.row.doneRides)).arg(card.row.totalRides))
                    if (card.row.status === "live")
                        parts.push(page.daysLeftText(card.row.daysLeft))
                    else if (card.row.status === "upcoming")
                        parts.push(qsTr("Starts %1").arg(card.row.startText || ""))
                    else if (card.row.hasBadge)
                        parts.push(qsTr("Badge earned"))
                    return parts.join("  \u00b7  ")
                }
                color: page.mutedText
            }
        }
        MouseArea {
            id: cardArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: page.backend.openChallenge(card.row.challengeID)
        }
    }

    component Band: ColumnLayout {
        id: band
        property string title: ""
        property var rows: []
        visible: rows.length > 0
        spacing: 10
        Label {
            text: band.title
            font.bold: true
            font.pointSize: Qt.application.font.pointSize + 4
        }
        Flow {
            Layout.fillWidth: true
            spacing: 16
            Repeater {
                model: band.rows
                delegate: ChallengeCard { row: modelData }
            }
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        visible: !(page.backend && page.backend.detailOpen)
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(32, (scroll.width - width) / 2)
            y: 32
            width: Math.min(scroll.width - 64, 1400)
            spacing: 26

            RowLayout {
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Challenges")
                    font.pixelSize: 28
                    font.bold: true
                }
                BusyIndicator {
                    implicitWidth: 32
                    implicitHeight: 32
                    running: visible
                    visible: !!(page.backend && page.backend.loading)
                }
            }
            RowLayout {
                visible: !!(page.backend && page.backend.failed)
                spacing: 12
                Label {
                    text: qsTr("Challenges couldn't be loaded.")
                    color: page.mutedText
                }
                SettingsButton {
                    text: qsTr("Try again")
                    onClicked: page.backend.refresh()
                }
            }
            Label {
                visible: !!(page.backend && page.backend.loaded) && !page.anyChallenge
                text: qsTr("There are no challenges right now. Come back soon.")
                color: page.mutedText
            }
            Band {
                Layout.fillWidth: true
                title: qsTr("Live now")
                rows: page.backend ? page.backend.live : []
            }
            Band {
                Layout.fillWidth: true
                title: qsTr("Upcoming")
                rows: page.backend ? page.backend.upcoming : []
            }
            Band {
                Layout.fillWidth: true
                title: qsTr("Past")
                rows: page.backend ? page.backend.past : []
            }
        }
    }

    ChallengeView {
        anchors.fill: parent
        visible: !!(page.backend && page.backend.detailOpen)
        ch: page.backend
    }
}

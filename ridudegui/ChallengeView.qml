import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// One challenge in place of the list: its facts, its rides and its Fastest
// and Distance leaderboards, each paged.
Item {
    id: view
    property var backend: null
    readonly property var challenge: backend && backend.challenge ? backend.challenge : ({})
    readonly property bool hasChallenge: challenge.challengeID !== undefined
    readonly property bool live: challenge.status === "live"
    readonly property bool upcoming: challenge.status === "upcoming"
    property int boardTab: 0
    property int boardPage: 0
    property int ridesPage: 0
    readonly property int pageSize: 10
    readonly property var board: backend ? (boardTab === 0 ? backend.fastest : backend.distance) : ({})
    readonly property var boardEntries: board && board.entries ? board.entries : []
    readonly property var rideRows: backend && backend.rides ? backend.rides : []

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
    readonly property color cardColor: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.05)
    readonly property color hairline: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.10)

    onChallengeChanged: { boardPage = 0; ridesPage = 0 }
    onBoardTabChanged: boardPage = 0
    Keys.onEscapePressed: if (backend) backend.closeChallenge()

    function pageCount(total) { return Math.max(1, Math.ceil(total / pageSize)) }
    function pageOf(list, p) { return list.slice(p * pageSize, (p + 1) * pageSize) }

    component Stat: ColumnLayout {
        property string label: ""
        property string value: ""
        spacing: 2
        Label { text: parent.label; color: view.mutedText; font.capitalization: Font.AllUppercase; font.pointSize: Qt.application.font.pointSize - 1 }
        Label { text: parent.value; textFormat: Text.PlainText; font.bold: true; font.pointSize: Qt.application.font.pointSize + 4 }
    }

    component Pager: RowLayout {
        id: pager
        property int total: 0
        property int current: 0
        signal pageRequested(int p)
        visible: total > view.pageSize
        spacing: 8
        SettingsButton { text: "\u2039"; enabled: pager.current > 0; onClicked: pager.pageRequested(pager.current - 1) }
        Label { text: qsTr("Page %1 of %2").arg(pager.current + 1).arg(view.pageCount(pager.total)); color: view.mutedText }
        SettingsButton { text: "\u203a"; enabled: pager.current + 1 < view.pageCount(pager.total); onClicked: pager.pageRequested(pager.current + 1) }
    }

    component BoardRow: Rectangle {
        id: boardRow
        property var entry: ({})
        Layout.fillWidth: true
        implicitHeight: 40
        radius: 6
        color: entry.isYou ? Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.18) : "transparent"
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 14
            Label { Layout.preferredWidth: 40; text: boardRow.entry.rank > 0 ? String(boardRow.entry.rank) : "–"; font.bold: true }
            Label { Layout.fillWidth: true; text: boardRow.entry.name || ""; textFormat: Text.PlainText; elide: Text.ElideRight; font.bold: !!boardRow.entry.isYou }
            Label { Layout.preferredWidth: 70; text: boardRow.entry.rides === 1 ? qsTr("1 ride") : qsTr("%1 rides").arg(boardRow.entry.rides || 0); color: view.mutedText }
            Label { Layout.preferredWidth: 90; text: view.boardTab === 0 ? (boardRow.entry.timeText || "") : (boardRow.entry.distanceText || ""); horizontalAlignment: Text.AlignRight }
            ProgressStrip { Layout.preferredWidth: 90; progress: Math.max(0, Math.min(100, boardRow.entry.percent || 0)) / 100 }
            Label { Layout.preferredWidth: 44; text: Math.max(0, Math.min(100, boardRow.entry.percent || 0)) + "%"; color: view.mutedText; horizontalAlignment: Text.AlignRight }
        }
    }

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52
        z: 1
        color: pal.window
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: view.hairline; visible: scroll.contentY > 4 }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 32
            anchors.rightMargin: 32
            spacing: 18
            Label {
                text: "\u2039  " + qsTr("All challenges")
                color: pal.highlight
                font.weight: Font.Medium
                font.underline: backArea.containsMouse
                MouseArea {
                    id: backArea
                    anchors.fill: parent
                    anchors.margins: -8
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: view.backend.closeChallenge()
                }
            }
            Label {
                Layout.fillWidth: true
                visible: scroll.contentY > hero.y + hero.height - 20
                text: view.challenge.name || ""
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: scroll
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(32, (scroll.width - width) / 2)
            y: 8
            width: Math.min(scroll.width - 64, 1400)
            spacing: 22

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: visible
                visible: !!(view.backend && view.backend.detailLoading)
            }
            Label {
                visible: !!(view.backend && view.backend.detailFailed)
                text: qsTr("This challenge couldn't be loaded.")
                color: view.mutedText
            }

            Rectangle {
                id: hero
                Layout.fillWidth: true
                visible: view.hasChallenge
                implicitHeight: heroColumn.implicitHeight + 48
                radius: 14
                color: view.cardColor
                ColumnLayout {
                    id: heroColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 24
                    spacing: 10
                    RowLayout {
                        spacing: 18
                        HomeImage { Layout.preferredWidth: 88; Layout.preferredHeight: 88; source: view.challenge.imageUrl || ""; fit: true }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Rectangle {
                                radius: 10
                                color: view.live ? "#d63939" : view.upcoming ? "#206bc4" : "#6c757d"
                                implicitWidth: pill.implicitWidth + 16
                                implicitHeight: pill.implicitHeight + 6
                                Label {
                                    id: pill
                                    anchors.centerIn: parent
                                    color: "white"
                                    font.bold: true
                                    text: view.live ? qsTr("\u25cf LIVE NOW") : view.upcoming ? qsTr("Upcoming") : qsTr("Past")
                                }
                            }
                            Label { Layout.fillWidth: true; text: view.challenge.name || ""; textFormat: Text.PlainText; font.pixelSize: 30; font.bold: true; elide: Text.ElideRight }
                            Label { text: view.challenge.dateRangeText || ""; textFormat: Text.PlainText; color: view.mutedText }
                        }
                    }
                    Label { Layout.fillWidth: true; visible: text !== ""; text: view.challenge.description || ""; textFormat: Text.PlainText; wrapMode: Text.Wrap }
                    Flow {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        spacing: 38
                        Stat { label: qsTr("Rides"); value: String(view.rideRows.length) }
                        Stat { label: qsTr("Total distance"); value: view.challenge.totalDistanceText || "" }
                        Stat { label: qsTr("Total elevation"); value: view.challenge.totalElevationText || "" }
                        Stat { label: qsTr("Difficulty"); value: view.challenge.totalDifficultyText || String(view.challenge.totalDifficulty || 0) }
                        Stat { visible: view.live; label: qsTr("Of the period gone"); value: Math.round(Math.max(0, Math.min(1, view.challenge.elapsed || 0)) * 100) + "%" }
                        Stat { visible: view.upcoming; label: qsTr("Start date"); value: view.challenge.startText || "" }
                        Stat {
                            visible: view.live
                            label: qsTr("Days left")
                            value: view.challenge.daysLeft >= 0 ? String(view.challenge.daysLeft) : qsTr("unknown")
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: !view.upcoming && view.challenge.totalRides > 0
                        Label { text: qsTr("Your progress"); font.bold: true }
                        ProgressStrip { Layout.fillWidth: true; progress: view.challenge.progress || 0 }
                        Label { text: qsTr("%1 of %2 rides").arg(Math.max(0, view.challenge.doneRides)).arg(view.challenge.totalRides); color: view.mutedText }
                    }
                    SettingsButton {
                        visible: !!view.challenge.websiteUrl
                        text: qsTr("On the website  \u2197")
                        onClicked: view.backend.openUrl(view.challenge.websiteUrl)
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                visible: view.rideRows.length > 0
                implicitHeight: ridesColumn.implicitHeight + 36
                radius: 14
                color: view.cardColor
                ColumnLayout {
                    id: ridesColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 18
                    spacing: 4
                    Label { text: qsTr("Challenge Rides"); font.bold: true; font.pointSize: Qt.application.font.pointSize + 3 }
                    Repeater {
                        model: view.pageOf(view.rideRows, view.ridesPage)
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 14
                            Label { Layout.preferredWidth: 28; text: String(modelData.sortOrder); color: view.mutedText }
                            HomeImage { Layout.preferredWidth: 72; Layout.preferredHeight: 44; source: modelData.imageUrl || "" }
                            Label { Layout.fillWidth: true; text: modelData.rideName || ""; textFormat: Text.PlainText; font.bold: true; elide: Text.ElideRight }
                            Label { Layout.preferredWidth: 90; text: modelData.distanceText; horizontalAlignment: Text.AlignRight }
                            Label { Layout.preferredWidth: 80; text: modelData.elevationText; horizontalAlignment: Text.AlignRight; color: view.mutedText }
                            Rectangle {
                                Layout.preferredWidth: 120
                                implicitHeight: 24
                                radius: 4
                                visible: modelData.difficultyText !== ""
                                color: /^#[0-9a-fA-F]{6}$/.test(modelData.difficultyColor) ? modelData.difficultyColor : "#888888"
                                Label { anchors.centerIn: parent; text: modelData.difficultyText; color: "white"; font.bold: true }
                            }
                            Label { Layout.preferredWidth: 24; text: modelData.completed ? "\u2713" : ""; color: "#2fb344"; font.bold: true }
                            SettingsButton {
                                text: qsTr("Ride")
                                enabled: modelData.inCatalogue
                                onClicked: view.backend.openRide(modelData.rideID)
                            }
                        }
                    }
                    Pager { total: view.rideRows.length; current: view.ridesPage; onPageRequested: function (p) { view.ridesPage = p } }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                visible: view.hasChallenge
                implicitHeight: boardColumn.implicitHeight + 36
                radius: 14
                color: view.cardColor
                ColumnLayout {
                    id: boardColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 18
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Label { text: qsTr("Challenge Leaderboard"); font.bold: true; font.pointSize: Qt.application.font.pointSize + 3 }
                        TabBar {
                            id: tabs
                            currentIndex: view.boardTab
                            onCurrentIndexChanged: view.boardTab = currentIndex
                            TabButton { text: qsTr("Fastest"); width: implicitWidth }
                            TabButton { text: qsTr("Distance"); width: implicitWidth }
                        }
                        Item { Layout.fillWidth: true }
                        Label {
                            visible: (view.board.riders || 0) > 0
                            text: view.board.riders === 1 ? qsTr("1 rider") : qsTr("%1 riders").arg(view.board.riders || 0)
                            color: view.mutedText
                        }
                    }
                    Label {
                        visible: view.boardEntries.length === 0
                        Layout.margins: 18
                        text: qsTr("No leaderboard data yet -- be the first.")
                        color: view.mutedText
                    }
                    Repeater {
                        model: view.pageOf(view.boardEntries, view.boardPage)
                        delegate: BoardRow { required property var modelData; entry: modelData }
                    }
                    Label { visible: !!view.board.you; Layout.leftMargin: 18; text: "\u2026"; color: view.mutedText }
                    BoardRow { visible: !!view.board.you; entry: view.board.you || ({}) }
                    Pager { total: view.boardEntries.length; current: view.boardPage; onPageRequested: function (p) { view.boardPage = p } }
                }
            }
        }
    }
}

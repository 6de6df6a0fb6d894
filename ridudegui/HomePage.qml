import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The Home section: greeting, hero ride, catalogue tiles, the rider's level,
// challenges, recent rides and news; one news post opens over it.
Item {
    id: page
    objectName: "page:Home"
    property var backend: null
    property bool active: false
    signal challengeRequested(int challengeId)

    onActiveChanged: if (backend) backend.setActive(active)
    Component.onCompleted: if (backend) backend.setActive(active)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Rectangle {
        anchors.fill: parent
        color: pal.window
    }
    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.button: pal.button
    palette.buttonText: pal.buttonText

    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.62)
    readonly property color hoverWash: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.06)
    readonly property var hero: backend && backend.heroRide ? backend.heroRide : ({})
    readonly property bool hasHero: hero.rideID !== undefined
    readonly property var level: backend && backend.level ? backend.level : ({})
    readonly property var explorer: backend && backend.explorer ? backend.explorer : ({})
    readonly property string separator: "  \u00b7  "

    function colorOr(text, fallback) {
        return /^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(String(text || "")) ? text : fallback
    }
    function withoutHero(rows) {
        var list = []
        for (var i = 0; i < (rows ? rows.length : 0); ++i)
            if (!page.hasHero || rows[i].rideID !== page.hero.rideID)
                list.push(rows[i])
        return list
    }
    function daysLeftText(days) {
        if (days === undefined || days < 0)
            return qsTr("Days left unknown")
        return days === 1 ? qsTr("1 day left") : qsTr("%1 days left").arg(days)
    }
    function heroReasonText() {
        if (hero.reason === "new")
            return qsTr("New ride") + (hero.releaseText ? page.separator + hero.releaseText : "")
        if (hero.reason === "scheduled")
            return qsTr("Up next")
        return qsTr("Top rated")
    }

    // A pill of the catalogue's difficulty, in its colour.
    component DifficultyPill: Rectangle {
        property string text: ""
        property string colorText: ""
        visible: text !== ""
        radius: 4
        color: page.colorOr(colorText, "#888888")
        implicitWidth: pillLabel.implicitWidth + 12
        implicitHeight: pillLabel.implicitHeight + 4
        Label {
            id: pillLabel
            anchors.centerIn: parent
            text: parent.text
            textFormat: Text.PlainText
            color: "white"
            font.pointSize: Qt.application.font.pointSize - 1
            font.bold: true
        }
    }

    // A photo tile of a catalogue ride.
    component RideTile: Rectangle {
        id: tile
        property var ride: ({})
        width: 250
        height: 212
        radius: 10
        color: tileArea.containsMouse ? page.hoverWash : "transparent"
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 6
            spacing: 4
            HomeImage {
                Layout.fillWidth: true
                Layout.preferredHeight: 130
                source: tile.ride.imageUrl || ""
                DifficultyPill {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.margins: 8
                    text: tile.ride.difficultyText || ""
                    colorText: tile.ride.difficultyColor || ""
                }
            }
            Label {
                Layout.fillWidth: true
                text: tile.ride.rideName || ""
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: tile.ride.subtitle || ""
                textFormat: Text.PlainText
                color: page.mutedText
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: [tile.ride.etaText || "", tile.ride.ratingText ? "\u2605 " + tile.ride.ratingText : ""]
                          .filter(function (t) { return t !== "" }).join(page.separator)
                textFormat: Text.PlainText
                color: page.mutedText
                elide: Text.ElideRight
            }
        }
        MouseArea {
            id: tileArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: if (page.backend) page.backend.openRide(tile.ride.rideID)
        }
    }

    // A titled row of tiles; hidden while it has none.
    component TileStrip: ColumnLayout {
        id: strip
        property string title: ""
        property var rows: []
        visible: rows.length > 0
        spacing: 8
        Label {
            text: strip.title
            font.bold: true
            font.pointSize: Qt.application.font.pointSize + 3
        }
        Flow {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: strip.rows
                delegate: RideTile { ride: modelData }
            }
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        visible: !(page.backend && page.backend.articleOpen)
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
            spacing: 24

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: page.backend && page.backend.riderName ? qsTr("Welcome back, %1").arg(page.backend.riderName)
                                                                 : qsTr("Welcome")
                    textFormat: Text.PlainText
                    font.pixelSize: 28
                    font.bold: true
                    elide: Text.ElideRight
                }
                BusyIndicator {
                    visible: running
                    running: !!(page.backend && page.backend.loading)
                    implicitWidth: 32
                    implicitHeight: 32
                }
            }

            RowLayout {
                visible: !!(page.backend && page.backend.failed)
                spacing: 12
                Label {
                    text: qsTr("Your home feed couldn't be loaded.")
                    color: page.mutedText
                }
                SettingsButton {
                    text: qsTr("Try again")
                    onClicked: page.backend.refresh()
                }
            }

            // Hero: the newest, next scheduled or best rated ride over its photo.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 340
                visible: page.hasHero
                HomeImage {
                    anchors.fill: parent
                    radius: 16
                    source: page.hero.imageUrl || ""
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    gradient: Gradient {
                        GradientStop { position: 0.35; color: "#00000000" }
                        GradientStop { position: 1.0; color: "#cc000000" }
                    }
                }
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 28
                    spacing: 6
                    Label {
                        text: page.heroReasonText()
                        textFormat: Text.PlainText
                        color: "#ffd24d"
                        font.bold: true
                        font.capitalization: Font.AllUppercase
                    }
                    Label {
                        Layout.fillWidth: true
                        text: page.hero.rideName || ""
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 34
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    RowLayout {
                        spacing: 10
                        DifficultyPill {
                            text: page.hero.difficultyText || ""
                            colorText: page.hero.difficultyColor || ""
                        }
                        Label {
                            text: [page.hero.subtitle || "", page.hero.etaText || ""]
                                      .filter(function (t) { return t !== "" }).join(page.separator)
                            textFormat: Text.PlainText
                            color: "#eeeeee"
                        }
                    }
                    PrimaryButton {
                        Layout.topMargin: 8
                        text: qsTr("Ride")
                        implicitHeight: 42
                        leftPadding: 22
                        rightPadding: 22
                        onClicked: page.backend.openRide(page.hero.rideID)
                    }
                }
            }

            TileStrip {
                Layout.fillWidth: true
                title: page.backend && page.backend.scheduledCount > 0 ? qsTr("Up next (%1)").arg(page.backend.scheduledCount)
                                                                       : qsTr("Up next")
                rows: page.withoutHero(page.backend ? page.backend.scheduledRides : [])
            }
            TileStrip {
                Layout.fillWidth: true
                title: qsTr("Top rated you haven't ridden")
                rows: page.withoutHero(page.backend ? page.backend.topRatedNotDone : [])
            }

            GridLayout {
                Layout.fillWidth: true
                columns: column.width >= 900 ? 2 : 1
                columnSpacing: 22
                rowSpacing: 22

                HomeCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    title: qsTr("Your level")
                    visible: page.level.index !== undefined
                    actionText: qsTr("Dashboard  \u2197")
                    onActionClicked: page.backend.openUrl(VelomiraWebsite.link("/dashboard"))
                    RowLayout {
                        spacing: 14
                        Rectangle {
                            width: 56
                            height: 56
                            radius: 28
                            color: page.colorOr(page.level.color, pal.highlight)
                            Label {
                                anchors.centerIn: parent
                                text: page.level.index !== undefined ? String(page.level.index) : ""
                                color: page.colorOr(page.level.textColor, "white")
                                font.pixelSize: 22
                                font.bold: true
                            }
                        }
                        ColumnLayout {
                            Label {
                                text: {
                                    var per = Math.max(1, Math.min(10, Number(page.level.starsPerLevel) || 5))
                                    var have = Math.max(0, Math.min(per, Number(page.level.stars) || 0))
                                    return "\u2605".repeat(have) + "\u2606".repeat(per - have)
                                }
                                color: "#f59f00"
                                font.pixelSize: 20
                            }
                            Label {
                                text: qsTr("%1 Rings").arg(Number(page.level.rings) || 0)
                                color: page.mutedText
                            }
                        }
                    }
                    ProgressStrip {
                        Layout.fillWidth: true
                        progress: Math.max(0, Math.min(100, Number(page.level.starPct) || 0)) / 100
                        fillColor: page.colorOr(page.level.nextColor, "#2fb344")
                    }
                    Label {
                        visible: page.level.toNextLevel !== undefined
                        text: qsTr("%1 Rings to the next level").arg(Number(page.level.toNextLevel) || 0)
                        color: page.mutedText
                    }
                    Label {
                        visible: page.explorer.available !== undefined
                        text: qsTr("Explorer: %1 of %2 rides (%3%)").arg(Number(page.explorer.completed) || 0)
                                  .arg(Number(page.explorer.available) || 0)
                                  .arg(Math.round(Math.max(0, Math.min(100, Number(page.explorer.pct) || 0))))
                        color: page.mutedText
                    }
                }

                HomeCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    title: qsTr("Your challenges")
                    actionText: qsTr("All challenges  \u2192")
                    onActionClicked: page.challengeRequested(0)
                    Label {
                        visible: !page.backend || page.backend.challenges.length === 0
                        text: qsTr("You are in no challenge right now.")
                        color: page.mutedText
                    }
                    Repeater {
                        model: page.backend ? page.backend.challenges : []
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: 64
                            radius: 8
                            color: challengeArea.containsMouse ? page.hoverWash : "transparent"
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 6
                                spacing: 12
                                HomeImage {
                                    Layout.preferredWidth: 48
                                    Layout.preferredHeight: 48
                                    source: modelData.imageUrl || ""
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 4
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.name || ""
                                        textFormat: Text.PlainText
                                        font.bold: true
                                        elide: Text.ElideRight
                                    }
                                    ProgressStrip {
                                        Layout.fillWidth: true
                                        implicitHeight: 6
                                        progress: modelData.totalRides > 0 ? modelData.doneRides / modelData.totalRides : 0
                                    }
                                    Label {
                                        text: qsTr("%1 of %2 rides").arg(modelData.doneRides).arg(modelData.totalRides)
                                              + page.separator + page.daysLeftText(modelData.daysLeft)
                                        color: page.mutedText
                                    }
                                }
                            }
                            MouseArea {
                                id: challengeArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: page.challengeRequested(modelData.challengeID)
                            }
                        }
                    }
                }

                HomeCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    title: qsTr("Recent rides")
                    actionText: qsTr("All rides  \u2197")
                    onActionClicked: page.backend.openUrl(VelomiraWebsite.link("/user_rides"))
                    Label {
                        visible: !page.backend || page.backend.recentRides.length === 0
                        text: qsTr("No rides yet. Your rides will show here.")
                        color: page.mutedText
                    }
                    Repeater {
                        model: page.backend ? page.backend.recentRides : []
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 12
                            HomeImage {
                                Layout.preferredWidth: 88
                                Layout.preferredHeight: 56
                                source: modelData.imageUrl || ""
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: modelData.rideName || ""
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: [modelData.dateText, modelData.durationText, modelData.distanceText,
                                           modelData.elevationText].filter(function (t) { return !!t }).join(page.separator)
                                    textFormat: Text.PlainText
                                    color: page.mutedText
                                    elide: Text.ElideRight
                                }
                                Label {
                                    visible: !!modelData.ringsText
                                    text: (modelData.ringsText || "") + (modelData.ringsTierText ? page.separator + modelData.ringsTierText : "")
                                    textFormat: Text.PlainText
                                    color: page.colorOr(modelData.ringsColor, page.mutedText)
                                }
                            }
                            SettingsButton {
                                text: qsTr("Ride again")
                                onClicked: page.backend.rideAgain(modelData.rideID)
                            }
                        }
                    }
                }

                HomeCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    title: qsTr("News")
                    actionText: qsTr("All news  \u2197")
                    onActionClicked: page.backend.openUrl(VelomiraWebsite.link("/news"))
                    Label {
                        visible: !page.backend || page.backend.posts.length === 0
                        text: qsTr("No news right now.")
                        color: page.mutedText
                    }
                    Repeater {
                        model: page.backend ? page.backend.posts : []
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: 70
                            radius: 8
                            color: postArea.containsMouse ? page.hoverWash : "transparent"
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 6
                                spacing: 12
                                HomeImage {
                                    Layout.preferredWidth: 88
                                    Layout.preferredHeight: 56
                                    source: modelData.imageUrl || ""
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        text: (modelData.label || "") + (modelData.dateText ? page.separator + modelData.dateText : "")
                                        textFormat: Text.PlainText
                                        color: page.colorOr(modelData.labelColor, page.mutedText)
                                        font.bold: true
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.title || ""
                                        textFormat: Text.PlainText
                                        font.bold: true
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.subtitle || ""
                                        textFormat: Text.PlainText
                                        color: page.mutedText
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                            MouseArea {
                                id: postArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    if (modelData.slug)
                                        page.backend.openArticle(modelData.slug)
                                    else if (modelData.isRide)
                                        page.backend.openRide(modelData.rideID)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ArticleView {
        anchors.fill: parent
        visible: !!(page.backend && page.backend.articleOpen)
        backend: page.backend
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import velomira

// The Home section: greeting, hero ride, catalogue tiles, the rider's level,
// challenges, recent rides and news; one news post opens over it.
Item {
    id: page
    objectName: "page:Home"
    property var backend: null
    property bool active: false
    property var training: null
    property var status: null
    signal challengeRequested(int challengeId)
    signal trainingRequested()
    signal ridesRequested(string preset)

    onActiveChanged: {
        if (backend)
            backend.setActive(active)
        if (training && typeof training.setHomeActive === "function")
            training.setHomeActive(active)
    }
    Component.onCompleted: {
        if (backend)
            backend.setActive(active)
        if (training && typeof training.setHomeActive === "function")
            training.setHomeActive(active)
    }
    // The shell may hand the back-ends over after the page is built.
    onBackendChanged: if (backend) backend.setActive(active)
    onTrainingChanged: if (training && typeof training.setHomeActive === "function") training.setHomeActive(active)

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
    readonly property bool hasLevel: level.index !== undefined
    readonly property bool hasExplorer: explorer.available !== undefined
    readonly property color levelColor: /^#[0-9a-fA-F]{6}$/.test(String(level.color || "")) ? level.color : "#868e96"
    readonly property color explorerColor: "#4299e1"
    readonly property var myPlan: training && training.myPlan ? training.myPlan : ({})
    readonly property var nextSession: training && training.nextSession ? training.nextSession : ({})
    readonly property bool onPlan: Object.keys(myPlan).length > 0 && myPlan.completed !== true
    readonly property bool hasNextSession: Object.keys(nextSession).length > 0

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
        color: page.colorOr(colorText, ThemeColors.unknownDifficulty)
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
        property string actionText: ""
        property string actionName: ""
        signal actionClicked()
        visible: rows.length > 0
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: strip.title
                font.bold: true
                font.pointSize: Qt.application.font.pointSize + 3
                elide: Text.ElideRight
            }
            Button {
                objectName: strip.actionName
                visible: strip.actionText !== ""
                flat: true
                text: strip.actionText
                palette.buttonText: strip.palette.highlight
                onClicked: strip.actionClicked()
            }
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

            // Rides saved here that a service has not taken yet.
            Rectangle {
                objectName: "failedUploadsBanner"
                Layout.fillWidth: true
                visible: !!(page.status && page.status.retryUploadsVisible)
                radius: 14
                color: Qt.rgba(1.0, 0.70, 0.18, 0.14)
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
                        text: qsTr("Some rides haven't been uploaded yet. They are saved on this computer and are retried every time Velomira starts.")
                    }
                    SettingsButton {
                        objectName: "retryUploadsButton"
                        enabled: !!(page.status && page.status.retryUploadsEnabled)
                        text: qsTr("Retry now")
                        onClicked: page.status.retryFailedUploads()
                    }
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
                        GradientStop { position: 0.35; color: "transparent" }
                        GradientStop { position: 1.0; color: ThemeColors.pictureScrim }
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
                        color: ThemeColors.pictureHighlight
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
                            color: ThemeColors.pictureText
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
                actionName: "allScheduledButton"
                actionText: page.backend && page.backend.scheduledCount > 1
                            ? qsTr("All %1 scheduled rides").arg(page.backend.scheduledCount) : ""
                onActionClicked: page.ridesRequested("scheduled")
            }
            TileStrip {
                Layout.fillWidth: true
                title: qsTr("Top rated you haven't ridden")
                rows: page.withoutHero(page.backend ? page.backend.topRatedNotDone : [])
                actionName: "allTopRatedButton"
                actionText: qsTr("Show all")
                onActionClicked: page.ridesRequested("topRated")
            }

            // The rider's level and Explorer progress, as the website's dashboard shows them.
            ColumnLayout {
                objectName: "progressSection"
                Layout.fillWidth: true
                spacing: 16
                visible: page.hasLevel || page.hasExplorer

                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Your progress")
                        font.bold: true
                        font.pointSize: Qt.application.font.pointSize + 4
                    }
                    Label {
                        text: qsTr("Your dashboard") + "  \u2197"
                        color: pal.highlight
                        font.underline: dashboardArea.containsMouse
                        ToolTip.visible: dashboardArea.containsMouse
                        ToolTip.delay: 600
                        ToolTip.text: qsTr("On the website")
                        MouseArea {
                            id: dashboardArea
                            anchors.fill: parent
                            anchors.margins: -6
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: page.backend.openUrl(VelomiraWebsite.link("/dashboard"))
                        }
                    }
                }

                GridLayout {
                    objectName: "progressGrid"
                    Layout.fillWidth: true
                    columns: column.width >= 760 && page.hasLevel && page.hasExplorer ? 2 : 1
                    columnSpacing: 24
                    rowSpacing: 24

                    Rectangle {
                        objectName: "levelTile"
                        visible: page.hasLevel
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        implicitHeight: levelCol.implicitHeight + 40
                        radius: 16
                        color: Qt.rgba(page.levelColor.r, page.levelColor.g, page.levelColor.b, 0.10)

                        ColumnLayout {
                            id: levelCol
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.leftMargin: 22
                            anchors.rightMargin: 20
                            anchors.topMargin: 20
                            spacing: 8

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 10
                                ColumnLayout {
                                    spacing: 6
                                    Label {
                                        text: qsTr("RIDER LEVEL")
                                        color: page.levelColor
                                        font.weight: Font.DemiBold
                                        font.letterSpacing: 1
                                        font.pointSize: Qt.application.font.pointSize - 2
                                    }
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
                                                    font.pointSize: Qt.application.font.pointSize + 3
                                                    color: page.colorOr(page.level.textColor, "white")
                                                }
                                                Text {
                                                    text: HomeTexts.levelName(page.level.index).toUpperCase()
                                                    color: page.colorOr(page.level.textColor, "white")
                                                    font.bold: true
                                                    font.pointSize: Qt.application.font.pointSize + 2
                                                }
                                            }
                                        }
                                        Label {
                                            visible: (Number(page.level.stars) || 0) > 0
                                            text: HomeTexts.stars(page.level)
                                            color: page.levelColor
                                            font.pointSize: Qt.application.font.pointSize + 3
                                        }
                                        // Drawn, not a glyph: the page's font has no circled i.
                                        Rectangle {
                                            implicitWidth: helpI.implicitHeight
                                            implicitHeight: helpI.implicitHeight
                                            radius: width / 2
                                            color: "transparent"
                                            border.color: page.mutedText
                                            border.width: 1
                                            Text {
                                                id: helpI
                                                anchors.centerIn: parent
                                                text: "i"
                                                color: page.mutedText
                                                font.bold: true
                                                font.pointSize: Qt.application.font.pointSize - 1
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
                                        font.pointSize: Qt.application.font.pointSize + 14
                                    }
                                    Label {
                                        Layout.alignment: Qt.AlignBottom
                                        bottomPadding: 6
                                        text: qsTr("RINGS")
                                        color: page.mutedText
                                        font.weight: Font.DemiBold
                                        font.pointSize: Qt.application.font.pointSize - 2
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
                                color: page.mutedText
                                text: HomeTexts.weekLine(page.level)
                            }
                        }
                    }

                    Rectangle {
                        objectName: "explorerTile"
                        visible: page.hasExplorer
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        implicitHeight: explorerCol.implicitHeight + 40
                        radius: 16
                        color: Qt.rgba(0.259, 0.600, 0.882, 0.10)

                        ColumnLayout {
                            id: explorerCol
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.leftMargin: 22
                            anchors.rightMargin: 20
                            anchors.topMargin: 20
                            spacing: 8

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                Shape {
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
                                    Label {
                                        text: qsTr("EXPLORER")
                                        color: page.explorerColor
                                        font.weight: Font.DemiBold
                                        font.letterSpacing: 1
                                        font.pointSize: Qt.application.font.pointSize - 2
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        wrapMode: Text.WordWrap
                                        textFormat: Text.StyledText
                                        color: page.mutedText
                                        text: HomeTexts.explorerLine(page.explorer)
                                    }
                                }
                                SettingsButton {
                                    objectName: "notRiddenButton"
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
                                        color: pal.window
                                        opacity: 0.8
                                    }
                                }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Repeater {
                                    model: ["0%", "25%", "50%", "75%", "100%"]
                                    Text {
                                        required property string modelData
                                        required property int index
                                        Layout.fillWidth: true
                                        text: modelData
                                        color: page.mutedText
                                        font.pointSize: Qt.application.font.pointSize - 3
                                        horizontalAlignment: index === 0 ? Text.AlignLeft : index === 4 ? Text.AlignRight : Text.AlignHCenter
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Today's session of the rider's plan, else the next one ahead.
            HomeCard {
                objectName: "trainingCard"
                Layout.fillWidth: true
                visible: page.onPlan
                title: page.hasNextSession && page.nextSession.isToday === true ? qsTr("Today's training") : qsTr("Your training")
                actionText: qsTr("My training")
                onActionClicked: page.trainingRequested()
                Label {
                    Layout.fillWidth: true
                    text: HomeTexts.planLine(page.myPlan)
                    textFormat: Text.PlainText
                    color: page.mutedText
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
                            color: page.mutedText
                        }
                        Label {
                            Layout.fillWidth: true
                            text: page.nextSession.name || ""
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                            font.pointSize: Qt.application.font.pointSize + 5
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: HomeTexts.sessionFacts(page.nextSession)
                            textFormat: Text.PlainText
                            color: page.mutedText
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
                    color: page.mutedText
                }
            }

            GridLayout {
                Layout.fillWidth: true
                columns: column.width >= 900 ? 2 : 1
                columnSpacing: 22
                rowSpacing: 22

                HomeCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    title: qsTr("Your challenges")
                    actionText: qsTr("All challenges  \u2192")
                    onActionClicked: page.challengeRequested(0)
                    Label {
                        objectName: "noChallengesText"
                        visible: !page.backend || page.backend.challenges.length === 0
                        // After a failed load the feed says nothing about the rider's challenges.
                        text: page.backend && page.backend.failed ? qsTr("Your challenges could not be loaded.")
                                                                  : qsTr("You are in no challenge right now.")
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
                        objectName: "noRecentRidesText"
                        visible: !page.backend || page.backend.recentRides.length === 0
                        text: page.backend && page.backend.failed ? qsTr("Your rides could not be loaded.")
                                                                  : qsTr("No rides yet. Your rides will show here.")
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
                                objectName: "rideAgainButton"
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

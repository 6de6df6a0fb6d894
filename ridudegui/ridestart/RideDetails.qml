import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import velomira
import "SafeMarkdown.js" as SafeMarkdown
import "Names.js" as Names

// The ride-start page: the prepared ride with its figures, laps, the coach or
// the workout, its picture, the competitors to race, and the start button.
Item {
    id: page

    property var m: null
    property string backText: qsTr("Back to Rides")
    property bool active: false
    // The computer has no network (the shell's offline banner shows).
    property bool offline: false

    readonly property bool compact: Window.height > 0
        && (Window.height < 520 || ((Qt.platform.os === "android" || Qt.platform.os === "ios") && Window.width < 1400))

    // Whole minutes under an hour, else hours and minutes.
    function timeText(seconds) {
        return QuantityTexts.duration(seconds)
    }

    objectName: "page:rideStart"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }


    // Choose and Clear Workout: the shared quiet button in this page's font.
    component WorkoutButton: SoftButton { quiet: true; font.family: "Inter"; font.weight: Font.Normal }

    // The block under a row of tabs that shows the open tab's part.
    component TabPanel: Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 16
    }

    // The Back and Start buttons: a big word on a rounded block.
    component ActionButton: Button {
        id: action
        property color textColor: pal.windowText
        property color fill: ThemeColors.surface2
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 54
        hoverEnabled: true
        font.family: "Inter"
        font.pointSize: 15
        font.weight: Font.DemiBold
        contentItem: Label {
            text: action.text
            textFormat: Text.PlainText
            font: action.font
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: action.textColor
        }
        background: Rectangle {
            radius: 12
            color: action.fill
            // The module's ring outside the button: a line on the accent itself
            // does not read in every theme.
            FocusRing { shown: action.visualFocus; controlRadius: 12 }
        }
    }

    // A big figure of the workout with its unit, over its label.
    component WorkoutStat: Stat { fontFamily: "Inter"; valueSize: ThemeColors.fontDisplay; unitSize: ThemeColors.fontBodyLarge; labelSize: ThemeColors.fontSmall }

    Connections {
        target: page.m
        ignoreUnknownSignals: true
        function onLiveCompetitorsTabRequested() { competitorTabs.currentIndex = 1 }
        function onRlvChanged() { workoutTabs.currentIndex = 0 }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: page.compact ? 10 : 24
        spacing: 14

        // The body scrolls when the window is compact or its columns need
        // more height than there is; otherwise the columns share the height.
        Flickable {
            id: body
            objectName: "rideStartBody"
            readonly property bool needsScroll: page.compact || bodyRow.implicitHeight > height
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            interactive: needsScroll
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width - (needsScroll ? bodyBar.width : 0)
            contentHeight: needsScroll ? bodyRow.implicitHeight : height
            // Shown while there is more to scroll to, not only once scrolled.
            ScrollBar.vertical: ScrollBar {
                id: bodyBar
                policy: body.needsScroll && body.contentHeight > body.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

        RowLayout {
            id: bodyRow
            width: body.contentWidth
            height: body.contentHeight
            spacing: 20

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 12

                // The ride and its course with their figures, and laps for a loop.
                Rectangle {
                    objectName: "courseCard"
                    Layout.fillWidth: true
                    implicitHeight: courseColumn.implicitHeight + 32
                    radius: 16
                    color: ThemeColors.surface

                    ColumnLayout {
                        id: courseColumn
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 10

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "rideTitle"
                                Layout.fillWidth: true
                                text: page.m ? page.m.rideName : ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: pal.windowText
                                font.family: "Inter"
                                font.pointSize: ThemeColors.fontDisplay
                                font.weight: Font.DemiBold
                            }
                            Label {
                                Layout.fillWidth: true
                                text: page.m ? page.m.courseName : ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: ThemeColors.mutedText
                                font.family: "Inter"
                                font.pointSize: ThemeColors.fontCallout
                                font.weight: Font.Medium
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: ThemeColors.hairline
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Stat {
                                labelFirst: true; fill: true; valueSize: ThemeColors.fontTitle; fontFamily: "Inter"
                                label: qsTr("Distance")
                                value: page.m ? page.m.courseDistanceText.trim() : ""
                            }
                            Stat {
                                labelFirst: true; fill: true; valueSize: ThemeColors.fontTitle; fontFamily: "Inter"
                                label: qsTr("Elevation")
                                value: page.m ? page.m.courseElevationText.trim() : ""
                            }
                            Stat {
                                labelFirst: true; fill: true; valueSize: ThemeColors.fontTitle; fontFamily: "Inter"
                                objectName: "rideTimeStat"
                                label: qsTr("Ride time")
                                tip: qsTr("Estimated ride time")
                                value: page.m && page.m.estimatedRideTimeText !== ""
                                       ? page.m.estimatedRideTimeText.trim() : "—"
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: page.m ? page.m.multipleLapsVisible : false
                            spacing: 10
                            Label {
                                text: qsTr("Multiple laps:")
                                color: ThemeColors.mutedText
                                font.family: "Inter"
                            }
                            SettingsSwitch {
                                objectName: "lapsSwitch"
                                enabled: page.m ? page.m.multipleLapsEnabled : false
                                checked: page.m ? page.m.multipleLapsChecked : false
                                onToggled: if (page.m) page.m.multipleLapsChecked = checked
                                ToolTip.visible: hovered && ToolTip.text !== ""
                                ToolTip.delay: 500
                                ToolTip.text: page.m ? page.m.multipleLapsTooltip : ""
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }

                // The workout or the coach: one of them rides along.
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: page.compact ? 180 : 300
                    spacing: 8

                    PageTabBar {
                        id: workoutTabs
                        objectName: "workoutTabs"
                        Layout.fillWidth: true
                        underline: ThemeColors.hairline
                        model: [
                            { text: qsTr("Workout"), name: "workoutTab" },
                            { text: qsTr("Coach"), name: "coachTab", enabled: page.m ? page.m.coachEnabled : true,
                              offTip: qsTr("Coach is disabled when riding a workout") }
                        ]
                        // The coach rides along whichever tab is open.
                        Rectangle {
                            objectName: "coachOnBadge"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.verticalCenterOffset: -3
                            width: Math.min(coachOnText.implicitWidth, Math.max(0, parent.width - workoutTabs.tabsWidth - 12))
                            height: coachOnText.implicitHeight
                            radius: height / 2
                            color: pal.highlight
                            visible: page.m ? page.m.usePacer && page.m.coachEnabled : false
                            Label {
                                id: coachOnText
                                objectName: "coachOnText"
                                anchors.fill: parent
                                text: qsTr("Coach on · %1 W").arg(page.m ? page.m.pacerPower : 0)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: pal.highlightedText
                                font.family: "Inter"
                                font.pointSize: ThemeColors.fontSmall
                                font.weight: Font.DemiBold
                                leftPadding: 10
                                rightPadding: 10
                                topPadding: 3
                                bottomPadding: 3
                            }
                        }
                    }

                    // As tall as the open tab's part needs: where the page
                    // scrolls, all of it is scrolled to rather than cut.
                    TabPanel {
                        objectName: "workoutTabPanel"
                        color: ThemeColors.surface
                        implicitHeight: tabStack.implicitHeight + 2 * 16
                        StackLayout {
                            id: tabStack
                            anchors.fill: parent
                            anchors.margins: 16
                            currentIndex: workoutTabs.currentIndex

                            Item {
                                id: workoutPane
                                implicitHeight: hasWorkout ? withWorkoutRow.implicitHeight : noWorkoutColumn.implicitHeight
                                readonly property bool hasWorkout: page.m ? page.m.workoutDurationSeconds > 0 : false
                                readonly property var info: page.m && page.m.workoutInfo ? page.m.workoutInfo : ({})
                                readonly property int seconds: info.durationSec > 0 ? info.durationSec
                                                              : page.m ? page.m.workoutDurationSeconds : 0
                                readonly property string byline: {
                                    const parts = []
                                    if (info.author)
                                        parts.push(qsTr("By %1").arg(info.author))
                                    if (info.typeName)
                                        parts.push(info.typeName)
                                    return parts.join("  ·  ")
                                }

                                ColumnLayout {
                                    id: noWorkoutColumn
                                    objectName: "noWorkout"
                                    anchors.fill: parent
                                    visible: !workoutPane.hasWorkout
                                    spacing: 10
                                    Label {
                                        Layout.fillWidth: true
                                        text: page.m ? page.m.workoutName : ""
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: ThemeColors.mutedText
                                        font.family: "Inter"
                                        font.weight: Font.DemiBold
                                        font.pointSize: ThemeColors.fontHeadlineLarge
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: qsTr("Ride this route with a structured workout: Choose Workout picks one from the library or your own files.")
                                        wrapMode: Text.WordWrap
                                        color: ThemeColors.mutedText
                                        font.family: "Inter"
                                    }
                                    WorkoutButton {
                                        objectName: "chooseWorkout"
                                        text: qsTr("Choose Workout")
                                        enabled: page.m !== null
                                        ToolTip.visible: hovered && ToolTip.text !== ""
                                        ToolTip.delay: 500
                                        ToolTip.text: page.m ? page.m.chooseWorkoutTooltip : ""
                                        onClicked: if (page.m) page.m.chooseWorkout()
                                    }
                                    Item { Layout.fillHeight: true }
                                }

                                RowLayout {
                                    id: withWorkoutRow
                                    objectName: "withWorkout"
                                    anchors.fill: parent
                                    visible: workoutPane.hasWorkout
                                    spacing: 20

                                    Rectangle {
                                        id: graphCard
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        Layout.minimumWidth: 0
                                        Layout.alignment: Qt.AlignTop
                                        Layout.preferredHeight: page.compact ? 120 : Math.max(170, Math.min(240, width * 0.6))
                                        radius: 16
                                        color: ThemeColors.surface2

                                        WorkoutPowerGraph {
                                            id: workoutGraph
                                            objectName: "workoutGraph"
                                            anchors.fill: parent
                                            anchors.leftMargin: 14
                                            anchors.rightMargin: 14
                                            anchors.bottomMargin: 14
                                            anchors.topMargin: 20
                                            raised: true
                                            powerSamples: page.m ? page.m.workoutPowerSamples : []
                                            maxPowerWatts: page.m ? page.m.workoutMaxPowerWatts : 1
                                            workoutDurationSeconds: page.m ? page.m.workoutDurationSeconds : 1
                                            ftp: page.m ? page.m.ftp : 0
                                            ftpLineColor: ThemeColors.ftpLine
                                        }
                                        Label {
                                            readonly property real scaleTop: Math.max(workoutGraph.maxPowerWatts, workoutGraph.ftp) * 1.1
                                            visible: workoutGraph.ftp > 0 && !page.compact
                                            anchors.right: workoutGraph.right
                                            y: workoutGraph.y + workoutGraph.height
                                               - workoutGraph.height * workoutGraph.ftp / Math.max(1, scaleTop) - height - 3
                                            text: qsTr("FTP %1 W").arg(workoutGraph.ftp)
                                            color: ThemeColors.mutedText
                                            font.family: "Inter"
                                            font.pointSize: ThemeColors.fontTiny
                                            leftPadding: 6
                                            rightPadding: 6
                                            topPadding: 1
                                            bottomPadding: 1
                                            background: Rectangle {
                                                radius: 5
                                                color: ThemeColors.veil
                                            }
                                        }
                                    }

                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        Layout.fillHeight: true
                                        Layout.preferredWidth: 1
                                        Layout.minimumWidth: 0
                                        spacing: 0

                                        Label {
                                            objectName: "workoutTitle"
                                            Layout.fillWidth: true
                                            text: page.m ? Names.unbroken(page.m.workoutName) : ""
                                            textFormat: Text.PlainText
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                            color: pal.windowText
                                            font.family: "Inter"
                                            font.bold: true
                                            font.pointSize: ThemeColors.fontTitle
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            Layout.topMargin: 4
                                            visible: text !== ""
                                            text: workoutPane.byline
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: ThemeColors.mutedText
                                            font.family: "Inter"
                                        }
                                        // A Flow's height follows its width, so it sits in an item of that height.
                                        Item {
                                            Layout.fillWidth: true
                                            Layout.topMargin: 14
                                            implicitHeight: statsFlow.implicitHeight
                                        Flow {
                                            id: statsFlow
                                            width: parent.width
                                            spacing: 22
                                            WorkoutStat { value: page.timeText(workoutPane.seconds); label: qsTr("Time") }
                                            WorkoutStat {
                                                visible: workoutPane.info.tss > 0
                                                value: String(Math.round(workoutPane.info.tss || 0))
                                                label: qsTr("TSS")
                                            }
                                            WorkoutStat {
                                                visible: (workoutPane.info.ifText || "") !== ""
                                                value: workoutPane.info.ifText || ""
                                                label: qsTr("Intensity")
                                            }
                                            WorkoutStat {
                                                visible: page.m ? page.m.workoutMaxPowerWatts > 1 : false
                                                value: page.m ? String(page.m.workoutMaxPowerWatts) : ""
                                                unit: "W"
                                                label: qsTr("Hardest effort")
                                            }
                                        }
                                        }
                                        Item {
                                            Layout.fillWidth: true
                                            Layout.topMargin: 12
                                            implicitHeight: tagsFlow.implicitHeight
                                            visible: (workoutPane.info.tags || []).length > 0
                                        Flow {
                                            id: tagsFlow
                                            width: parent.width
                                            spacing: 6
                                            Repeater {
                                                model: workoutPane.info.tags || []
                                                delegate: Label {
                                                    required property string modelData
                                                    text: modelData
                                                    textFormat: Text.PlainText
                                                    color: ThemeColors.mutedText
                                                    font.family: "Inter"
                                                    font.pointSize: ThemeColors.fontFootnote
                                                    leftPadding: 10
                                                    rightPadding: 10
                                                    topPadding: 3
                                                    bottomPadding: 3
                                                    background: Rectangle { radius: height / 2; color: ThemeColors.surface2 }
                                                }
                                            }
                                        }
                                        }
                                        ScrollView {
                                            id: descriptionView
                                            Layout.fillWidth: true
                                            Layout.fillHeight: true
                                            Layout.minimumHeight: 40
                                            Layout.topMargin: 12
                                            clip: true
                                            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                                            Label {
                                                width: descriptionView.availableWidth
                                                text: SafeMarkdown.withoutHtmlOrPictures(workoutPane.info.description)
                                                textFormat: Text.MarkdownText
                                                wrapMode: Text.Wrap
                                                color: ThemeColors.mutedText
                                                font.family: "Inter"
                                                font.pointSize: ThemeColors.fontBodyLarge
                                            }
                                        }
                                        // Side by side where both fit, else one above the other; too
                                        // narrow for even one, they elide rather than leave the card.
                                        GridLayout {
                                            Layout.fillWidth: true
                                            Layout.topMargin: 12
                                            columnSpacing: 8
                                            rowSpacing: 8
                                            columns: chooseWorkoutButton.implicitWidth + clearWorkoutButton.implicitWidth + 8 <= width
                                                     ? 2 : 1
                                            WorkoutButton {
                                                id: chooseWorkoutButton
                                                Layout.fillWidth: true
                                                Layout.maximumWidth: implicitWidth
                                                text: qsTr("Choose Workout")
                                                enabled: page.m !== null
                                                ToolTip.visible: hovered && ToolTip.text !== ""
                                                ToolTip.delay: 500
                                                ToolTip.text: page.m ? page.m.chooseWorkoutTooltip : ""
                                                onClicked: if (page.m) page.m.chooseWorkout()
                                            }
                                            WorkoutButton {
                                                id: clearWorkoutButton
                                                objectName: "clearWorkout"
                                                Layout.fillWidth: true
                                                Layout.maximumWidth: implicitWidth
                                                text: qsTr("Clear Workout")
                                                enabled: page.m !== null
                                                onClicked: if (page.m) page.m.clearWorkout()
                                            }
                                        }
                                    }
                                }
                            }

                            ColumnLayout {
                                objectName: "coachPane"
                                spacing: 12
                                Label {
                                    Layout.fillWidth: true
                                    text: qsTr("A coach with your weight and bike weight rides at a steady power to help you pace. During the ride, press <b>C</b> to turn it on or off and <b>-</b> / <b>=</b> to change its power.")
                                    textFormat: Text.RichText
                                    wrapMode: Text.WordWrap
                                    color: ThemeColors.bodyText
                                    font.family: "Inter"
                                }
                                SettingsSwitch {
                                    id: coachSwitch
                                    objectName: "coachSwitch"
                                    text: qsTr("Use a coach")
                                    checked: page.m ? page.m.usePacer : false
                                    onToggled: if (page.m) page.m.usePacer = checked
                                }
                                GridLayout {
                                    columns: 2
                                    columnSpacing: 16
                                    rowSpacing: 8
                                    enabled: coachSwitch.checked
                                    Label {
                                        text: qsTr("Coach Power")
                                        color: ThemeColors.mutedText
                                        font.family: "Inter"
                                    }
                                    CalmSpinBox {
                                        objectName: "coachPower"
                                        from: 1
                                        to: 700
                                        stepSize: 5
                                        editable: true
                                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                                        implicitWidth: 220
                                        value: page.m ? page.m.pacerPower : 1
                                        textFromValue: function (value) {
                                            const weight = page.m ? page.m.pacerUserWeightKg : 0
                                            return value + qsTr("W (%1 W/kg)").arg(weight > 0 ? (value / weight).toFixed(1) : "?")
                                        }
                                        // A text without a number keeps the coach's power.
                                        valueWithoutNumber: value
                                        onValueModified: if (page.m) page.m.pacerPower = value
                                    }
                                    Label {
                                        text: qsTr("Coach Ride Time")
                                        color: ThemeColors.mutedText
                                        font.family: "Inter"
                                    }
                                    Label {
                                        objectName: "coachRideTime"
                                        text: page.m && page.m.pacerEstimatedRideTimeText !== ""
                                              ? page.m.pacerEstimatedRideTimeText.trim() : "—"
                                        textFormat: Text.PlainText
                                        color: pal.windowText
                                        font.family: "Inter"
                                    }
                                }
                                Item { Layout.fillHeight: true }
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 12

                // The ride's picture, its corners rounded by a mask that also
                // shapes the placeholder shown until the picture is ready.
                Item {
                    id: hero
                    objectName: "hero"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.round(width * 9 / 16)
                    Layout.maximumHeight: page.compact ? 160 : 420
                    Layout.minimumHeight: page.compact ? 110 : 220

                    Item {
                        anchors.fill: parent
                        // The software renderer has no shader effects: square corners there.
                        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                        layer.effect: ThresholdMask {
                            maskSource: heroMask
                            threshold: 0.5
                            spread: 1.0
                        }
                        Image {
                            id: heroImage
                            objectName: "heroImage"
                            anchors.fill: parent
                            source: page.m ? page.m.heroImageSource : ""
                            asynchronous: true
                            cache: true
                            fillMode: Image.PreserveAspectCrop
                        }
                        Rectangle {
                            objectName: "heroPlaceholder"
                            anchors.fill: parent
                            visible: heroImage.status !== Image.Ready
                            color: ThemeColors.surface
                            Label {
                                anchors.centerIn: parent
                                visible: heroImage.status === Image.Loading
                                text: qsTr("Loading…")
                                color: ThemeColors.mutedText
                                font.family: "Inter"
                                font.pointSize: ThemeColors.fontHeadlineLarge
                            }
                        }
                    }
                    Rectangle {
                        id: heroMask
                        anchors.fill: parent
                        radius: 16
                        color: "black"
                        visible: false
                        layer.enabled: true
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: page.compact ? 320 : 240
                    spacing: 8

                    PageTabBar {
                        id: competitorTabs
                        objectName: "competitorTabs"
                        Layout.fillWidth: true
                        underline: ThemeColors.hairline
                        model: [
                            { text: qsTr("Recorded Competitors") },
                            { text: qsTr("Live Competitors"), name: "liveTab", enabled: page.m ? page.m.hasLiveCompetitors : false }
                        ]
                    }

                    TabPanel {
                        color: ThemeColors.surface
                        StackLayout {
                            anchors.fill: parent
                            anchors.topMargin: 12
                            anchors.bottomMargin: 8
                            anchors.leftMargin: 6
                            anchors.rightMargin: 6
                            currentIndex: competitorTabs.currentIndex

                            RecordedCompetitorsTable {
                                objectName: "recordedTable"
                                competitorsModel: page.m ? page.m.recordedCompetitorsModel : null
                                filterChecked: page.m ? page.m.showOnlyMyActivities : false
                                filterEnabled: page.m ? page.m.showOnlyMyActivitiesEnabled : false
                                tcxButtonVisible: page.m ? page.m.tcxButtonVisible : false
                                selectionBackend: page.m
                                loading: page.m ? page.m.recordedCompetitorsLoading : false
                                failed: page.m ? page.m.recordedCompetitorsFailed : false
                                offline: page.offline
                                onRetryRequested: if (page.m) page.m.reloadRecordedCompetitors()
                                onFilterToggled: (checked) => { if (page.m) page.m.showOnlyMyActivities = checked }
                                onTcxRequested: if (page.m) page.m.requestLoadCompetitorFromTcx()
                            }
                            LiveCompetitorsTable {
                                competitorsModel: page.m ? page.m.liveCompetitorsModel : null
                                offline: page.offline
                            }
                        }
                    }
                }
            }
        }
        }

        RowLayout {
            objectName: "rideStartActions"
            Layout.fillWidth: true
            spacing: 18

            ActionButton {
                objectName: "rideStartBack"
                text: "\u25C0  " + page.backText
                textColor: ThemeColors.accentText
                fill: pressed || hovered ? ThemeColors.surface3 : ThemeColors.surface2
                onClicked: if (page.m) page.m.requestBack()
            }
            ActionButton {
                id: startButton
                objectName: "startRideButton"
                // Without a back-end there is nothing to start, but the button still says what it does.
                text: page.m ? page.m.startButtonText : qsTr("Start Ride")
                enabled: page.m ? page.m.startButtonEnabled : false
                // Disabled, it tells why: read as clearly as the labels.
                textColor: enabled ? pal.highlightedText : ThemeColors.mutedText
                fill: !enabled ? ThemeColors.surface2
                      : pressed ? ThemeColors.accentPressed
                      : hovered ? ThemeColors.accentHover : pal.highlight
                ToolTip.visible: hovered && ToolTip.text !== ""
                ToolTip.delay: 500
                ToolTip.text: page.m ? page.m.startButtonTooltip : ""
                onClicked: if (page.m) page.m.requestStart()
            }
        }
    }
}

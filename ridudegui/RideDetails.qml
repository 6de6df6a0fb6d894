import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The ride-start page: the prepared ride with its figures, laps, the coach or
// the workout, its picture, the competitors to race, and the start button.
Item {
    id: page

    property QtObject m: typeof backend === "undefined" ? null : backend
    property string backText: qsTr("Back to Rides")
    property bool active: false

    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)
    readonly property color surface: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.045)
    readonly property color hairline: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.09)

    objectName: "page:rideStart"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    // A word with an accent underline when it is the current tab.
    component PageTab: AbstractButton {
        id: tab
        property int index: 0
        readonly property bool current: competitorTabs.currentIndex === index
        hoverEnabled: true
        padding: 0
        implicitWidth: tabLabel.implicitWidth
        implicitHeight: tabLabel.implicitHeight + 12
        font.family: "Inter"
        font.pointSize: Qt.application.font.pointSize + 1.5
        font.weight: Font.Medium
        onClicked: competitorTabs.currentIndex = index
        contentItem: Label {
            id: tabLabel
            text: tab.text
            font: tab.font
            verticalAlignment: Text.AlignTop
            color: !tab.enabled ? Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.28)
                 : tab.current || tab.hovered ? pal.windowText
                 : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.45)
        }
        background: Item {
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 2
                radius: 1
                color: pal.highlight
                visible: tab.current
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                radius: 6
                color: "transparent"
                border.width: tab.visualFocus ? 1 : 0
                border.color: pal.highlight
            }
        }
        Accessible.role: Accessible.PageTab
        Accessible.name: text
    }

    Connections {
        target: page.m
        ignoreUnknownSignals: true
        function onLiveCompetitorsTabRequested() { competitorTabs.currentIndex = 1 }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 18

        Button {
            objectName: "rideStartBack"
            flat: true
            text: "‹  " + page.backText
            font.family: "Inter"
            contentItem: Label {
                text: parent.text
                font: parent.font
                color: page.mutedText
            }
            onClicked: if (page.m) page.m.requestBack()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 20

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 18

                Label {
                    Layout.fillWidth: true
                    text: page.m ? page.m.rideName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: pal.windowText
                    font.family: "Inter"
                    font.pixelSize: 28
                    font.bold: true
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: figures.implicitHeight + 28
                    radius: 8
                    color: page.surface
                    border.color: page.hairline

                    RowLayout {
                        id: figures
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 32

                        Repeater {
                            model: [
                                { label: qsTr("Course"), value: page.m ? page.m.courseName : "" },
                                { label: qsTr("Distance"), value: page.m ? page.m.courseDistanceText.trim() : "" },
                                { label: qsTr("Elevation gain"), value: page.m ? page.m.courseElevationText.trim() : "" },
                                { label: qsTr("Ride time"), value: page.m ? page.m.estimatedRideTimeText.trim() : "",
                                  tip: qsTr("Estimated ride time") }
                            ]
                            delegate: ColumnLayout {
                                spacing: 2
                                Label {
                                    text: modelData.label
                                    color: page.mutedText
                                    font.family: "Inter"
                                    HoverHandler { id: statHover }
                                    ToolTip.visible: statHover.hovered && (modelData.tip || "") !== ""
                                    ToolTip.delay: 500
                                    ToolTip.text: modelData.tip || ""
                                }
                                Label {
                                    text: modelData.value || "–"
                                    textFormat: Text.PlainText
                                    color: pal.windowText
                                    font.family: "Inter"
                                    font.pixelSize: 18
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }
                }

                SettingsSwitch {
                    objectName: "lapsSwitch"
                    visible: page.m ? page.m.multipleLapsVisible : false
                    enabled: page.m ? page.m.multipleLapsEnabled : false
                    text: qsTr("Ride multiple laps")
                    checked: page.m ? page.m.multipleLapsChecked : false
                    onToggled: if (page.m) page.m.multipleLapsChecked = checked
                    ToolTip.visible: hovered
                    ToolTip.text: page.m ? page.m.multipleLapsTooltip : ""
                }

                RowLayout {
                    spacing: 16
                    SettingsSwitch {
                        objectName: "coachSwitch"
                        text: qsTr("Ride with a coach")
                        enabled: page.m ? page.m.coachEnabled : false
                        checked: page.m ? page.m.usePacer : false
                        onToggled: if (page.m) page.m.usePacer = checked
                    }
                    CalmSpinBox {
                        objectName: "coachPower"
                        from: 1
                        to: 700
                        enabled: page.m ? (page.m.coachEnabled && page.m.usePacer) : false
                        value: page.m ? page.m.pacerPower : 0
                        onValueModified: if (page.m) page.m.pacerPower = value
                    }
                    Label {
                        text: {
                            if (!page.m || page.m.pacerUserWeightKg <= 0)
                                return qsTr("W")
                            return qsTr("W  (%1 W/kg)").arg((page.m.pacerPower / page.m.pacerUserWeightKg).toFixed(1))
                        }
                        color: page.mutedText
                        font.family: "Inter"
                    }
                    Label {
                        objectName: "coachRideTime"
                        enabled: page.m ? page.m.usePacer : false
                        text: qsTr("Coach Ride Time") + "  " + (page.m && page.m.pacerEstimatedRideTimeText !== ""
                                                                 ? page.m.pacerEstimatedRideTimeText.trim() : "—")
                        color: page.mutedText
                        font.family: "Inter"
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        text: page.m ? page.m.workoutName : ""
                        textFormat: Text.PlainText
                        color: pal.windowText
                        font.family: "Inter"
                        font.weight: Font.DemiBold
                    }
                    Label {
                        visible: text !== ""
                        text: page.m ? page.m.workoutAuthorLine : ""
                        textFormat: Text.PlainText
                        color: page.mutedText
                        font.family: "Inter"
                    }
                    Button {
                        visible: page.m ? page.m.hasWorkout : false
                        text: qsTr("Remove workout")
                        font.family: "Inter"
                        contentItem: Label {
                            text: parent.text
                            font: parent.font
                            color: pal.buttonText
                        }
                        onClicked: if (page.m) page.m.clearWorkout()
                    }
                }

                WorkoutPowerGraph {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 120
                    visible: page.m ? page.m.hasWorkout : false
                    raised: true
                    powerSamples: page.m ? page.m.workoutPowerSamples : []
                    maxPowerWatts: page.m ? page.m.workoutMaxPowerWatts : 1
                    workoutDurationSeconds: page.m ? page.m.workoutDurationSeconds : 1
                    ftpLineColor: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.55)
                    ftp: page.m ? page.m.ftp : 0
                }

                Item { Layout.fillHeight: true }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 12

                Rectangle {
                    id: hero
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.round(width * 9 / 16)
                    Layout.maximumHeight: 420
                    Layout.minimumHeight: 160
                    radius: 16
                    color: page.surface
                    clip: true
                    Image {
                        id: heroImage
                        objectName: "heroImage"
                        anchors.fill: parent
                        source: page.m ? page.m.heroImageSource : ""
                        asynchronous: true
                        fillMode: Image.PreserveAspectCrop
                        visible: status === Image.Ready
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: heroImage.status === Image.Loading
                        text: qsTr("Loading…")
                        color: page.mutedText
                        font.family: "Inter"
                        font.pointSize: 14
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 240
                    spacing: 8

                    Item {
                    id: competitorTabs
                    objectName: "competitorTabs"
                    property int currentIndex: 0
                    Layout.fillWidth: true
                    implicitHeight: tabRow.implicitHeight
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: page.hairline
                    }
                    Row {
                        id: tabRow
                        leftPadding: 5
                        spacing: 24
                        PageTab { index: 0; text: qsTr("Recorded Competitors") }
                        PageTab {
                            objectName: "liveTab"
                            index: 1
                            text: qsTr("Live Competitors")
                            enabled: page.m ? page.m.hasLiveCompetitors : false
                            onEnabledChanged: if (!enabled && competitorTabs.currentIndex === 1) competitorTabs.currentIndex = 0
                        }
                    }
                }

                Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 16
                        color: page.surface

                        StackLayout {
                            anchors.fill: parent
                            anchors.topMargin: 12
                            anchors.bottomMargin: 8
                            anchors.leftMargin: 6
                            anchors.rightMargin: 6
                            currentIndex: competitorTabs.currentIndex

                            RecordedCompetitorsTable {
                                competitorsModel: page.m ? page.m.recordedCompetitorsModel : null
                                filterChecked: page.m ? page.m.showOnlyMyActivities : false
                                filterEnabled: page.m ? page.m.showOnlyMyActivitiesEnabled : false
                                tcxButtonVisible: page.m ? page.m.tcxButtonVisible : false
                                selectionBackend: page.m
                                onFilterToggled: (checked) => { if (page.m) page.m.showOnlyMyActivities = checked }
                                onTcxRequested: if (page.m) page.m.requestLoadCompetitorFromTcx()
                            }
                            LiveCompetitorsTable {
                                competitorsModel: page.m ? page.m.liveCompetitorsModel : null
                            }
                        }
                    }
                }
            }
        }

        PrimaryButton {
            objectName: "startRideButton"
            Layout.alignment: Qt.AlignRight
            big: true
            font.family: "Inter"
            text: page.m ? page.m.startButtonText : ""
            enabled: page.m ? page.m.startButtonEnabled : false
            ToolTip.visible: hovered && ToolTip.text !== ""
            ToolTip.text: page.m ? page.m.startButtonTooltip : ""
            onClicked: if (page.m) page.m.requestStart()
        }
    }
}

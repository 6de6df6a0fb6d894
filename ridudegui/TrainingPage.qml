import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Training section: the rider's plan (today, this week and the schedule)
// and the plans catalogue, with a plan opened in place over the page.
Item {
    id: page
    objectName: "page:Training"

    property QtObject t: null
    property bool active: false
    property int section: 0 // 0 My plan, 1 Plans

    readonly property bool onPlan: !!t && !!t.myPlan && t.myPlan.name !== undefined
    readonly property color quiet: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.6)
    readonly property color line: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.12)
    readonly property int column: Math.min(width - 64, 1400)

    onActiveChanged: if (t) t.setActive(active)
    Component.onCompleted: {
        if (t) {
            t.setActive(active)
            section = onPlan ? 0 : 1
        }
    }
    Connections {
        target: page.t
        ignoreUnknownSignals: true
        function onPlanStarted() { page.section = 0 }
    }

    component QuietButton: Button {
        flat: true
        font.pointSize: Qt.application.font.pointSize
    }

    component SessionRow: Rectangle {
        property var s: ({})
        width: page.column
        height: 52
        radius: 8
        color: s.isToday ? Qt.rgba(palette.highlight.r, palette.highlight.g, palette.highlight.b, 0.12) : "transparent"
        border.color: page.line
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 8
            spacing: 12
            Label { text: s.dateText || ""; color: page.quiet; Layout.preferredWidth: 110 }
            Label {
                text: s.name || qsTr("Workout")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
            Label { text: s.roleText || ""; color: page.quiet; Layout.preferredWidth: 70 }
            Label { text: s.durationText || ""; color: page.quiet; Layout.preferredWidth: 80 }
            Label { text: s.statusText || ""; Layout.preferredWidth: 110 }
            // A fixed-width action cell keeps the columns lined up across rows.
            Item {
                Layout.preferredWidth: 200
                Layout.fillHeight: true
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    QuietButton {
                        text: qsTr("Ride it")
                        visible: !!s.canRide && !!s.key
                        enabled: !page.t.busy
                        onClicked: page.t.rideSession(s.userSessionID)
                    }
                    QuietButton {
                        text: qsTr("Skip")
                        visible: !!s.canSkip
                        enabled: !page.t.busy
                        onClicked: page.t.skipSession(s.userSessionID)
                    }
                    QuietButton {
                        text: qsTr("Undo skip")
                        visible: !!s.canUnskip
                        enabled: !page.t.busy
                        onClicked: page.t.unskipSession(s.userSessionID)
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !(page.t && page.t.planOpen)
        spacing: 0

        ColumnLayout {
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            Layout.topMargin: 24
            spacing: 6
            Label {
                text: qsTr("Training")
                font.pixelSize: 28
                font.bold: true
            }
            Label {
                text: page.t ? qsTr("Your FTP: %1 W").arg(page.t.ftp) : ""
                color: page.quiet
            }
            TabBar {
                id: tabs
                currentIndex: page.section
                onCurrentIndexChanged: page.section = currentIndex
                TabButton { text: qsTr("My plan"); width: implicitWidth + 24 }
                TabButton { text: qsTr("Plans"); width: implicitWidth + 24 }
            }
            Label {
                visible: !!page.t && page.t.failed
                text: qsTr("Your training couldn't be loaded.")
                color: "#d63939"
            }
            RowLayout {
                visible: !!page.t && page.t.actionError !== ""
                Label {
                    text: page.t ? page.t.actionError : ""
                    textFormat: Text.PlainText
                    color: "#d63939"
                }
                QuietButton { text: qsTr("Dismiss"); onClicked: page.t.clearActionError() }
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 12
            contentWidth: availableWidth
            clip: true

            Column {
                x: 32
                spacing: 10
                visible: page.section === 0

                Label {
                    visible: !page.onPlan
                    text: qsTr("You're not on a training plan yet. Pick one under Plans.")
                    color: page.quiet
                }
                Rectangle {
                    visible: page.onPlan
                    width: page.column
                    height: planCard.implicitHeight + 32
                    radius: 10
                    border.color: page.line
                    color: "transparent"
                    ColumnLayout {
                        id: planCard
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 6
                        Label {
                            text: page.onPlan ? page.t.myPlan.name : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 20
                            font.bold: true
                        }
                        Label {
                            text: page.onPlan ? qsTr("Week %1 of %2 · %3 of %4 sessions done")
                                                .arg(page.t.myPlan.currentWeek).arg(page.t.myPlan.weeks)
                                                .arg(page.t.myPlan.done).arg(page.t.myPlan.total) : ""
                            color: page.quiet
                        }
                        ProgressBar {
                            Layout.fillWidth: true
                            value: page.onPlan ? page.t.myPlan.progress : 0
                        }
                        QuietButton {
                            text: qsTr("Leave plan")
                            enabled: page.t && !page.t.busy
                            onClicked: page.t.stopPlan()
                        }
                    }
                }
                Rectangle {
                    visible: page.onPlan && !!page.t.nextSession.userSessionID
                    width: page.column
                    height: today.implicitHeight + 32
                    radius: 10
                    border.color: page.line
                    color: "transparent"
                    ColumnLayout {
                        id: today
                        anchors.fill: parent
                        anchors.margins: 16
                        Label { text: qsTr("Next up"); color: page.quiet }
                        Label {
                            text: page.onPlan ? (page.t.nextSession.name || "") : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 18
                            font.bold: true
                        }
                        Label {
                            text: page.onPlan ? [page.t.nextSession.dayText, page.t.nextSession.durationText]
                                                .filter(x => !!x).join(" · ") : ""
                            color: page.quiet
                        }
                        RowLayout {
                            PrimaryButton {
                                text: qsTr("Choose a Ride")
                                enabled: page.onPlan && !!page.t.nextSession.key && !page.t.busy
                                onClicked: page.t.rideSession(page.t.nextSession.userSessionID)
                            }
                            QuietButton {
                                text: qsTr("Done outdoors")
                                enabled: page.t && !page.t.busy
                                onClicked: page.t.completeOutdoors(page.t.nextSession.userSessionID,
                                                                   page.t.nextSession.name || "")
                            }
                            QuietButton {
                                text: qsTr("Skip")
                                enabled: page.t && !page.t.busy
                                onClicked: page.t.skipSession(page.t.nextSession.userSessionID)
                            }
                        }
                    }
                }
                Repeater {
                    model: page.t ? page.t.schedule : []
                    delegate: Column {
                        required property var modelData
                        spacing: 6
                        Label {
                            text: qsTr("Week %1").arg(modelData.week)
                            font.weight: Font.DemiBold
                            topPadding: 8
                        }
                        Repeater {
                            model: modelData.sessions
                            delegate: SessionRow { required property var modelData; s: modelData }
                        }
                    }
                }
            }

            Column {
                x: 32
                spacing: 10
                visible: page.section === 1
                Repeater {
                    model: page.t ? page.t.categories : []
                    delegate: Column {
                        required property var modelData
                        spacing: 8
                        Label {
                            text: modelData.name
                            textFormat: Text.PlainText
                            font.pixelSize: 18
                            font.bold: true
                            color: modelData.color
                            topPadding: 8
                        }
                        Label { text: modelData.blurb; color: page.quiet }
                        Flow {
                            width: page.column
                            spacing: 12
                            Repeater {
                                model: modelData.plans
                                delegate: Rectangle {
                                    required property var modelData
                                    width: 280
                                    height: 110
                                    radius: 10
                                    border.color: page.line
                                    color: hover.hovered ? page.line : "transparent"
                                    HoverHandler { id: hover }
                                    TapHandler { onTapped: page.t.openPlan(modelData.slug) }
                                    Column {
                                        anchors.fill: parent
                                        anchors.margins: 14
                                        spacing: 4
                                        Label { text: modelData.name; textFormat: Text.PlainText; font.bold: true }
                                        Label {
                                            width: parent.width
                                            text: modelData.summary
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: page.quiet
                                        }
                                        Label {
                                            text: [modelData.levelName, qsTr("%1 weeks").arg(modelData.weeks),
                                                   modelData.hoursText].filter(x => !!x).join(" · ")
                                            color: page.quiet
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The plan opened in place; the page under it keeps its tab and place.
    Rectangle {
        anchors.fill: parent
        visible: !!page.t && page.t.planOpen
        color: palette.window
        property var days: page.t && page.t.plan.defaultDays ? page.t.plan.defaultDays : []
        id: planView

        Shortcut {
            sequence: "Escape"
            enabled: planView.visible
            onActivated: page.t.closePlan()
        }
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 32
            spacing: 8
            QuietButton { text: qsTr("‹  Training plans"); onClicked: page.t.closePlan() }
            BusyIndicator { running: !!page.t && page.t.planLoading; visible: running }
            Label {
                visible: !!page.t && page.t.planFailed
                text: qsTr("This plan couldn't be loaded.")
            }
            Label {
                text: page.t ? (page.t.plan.name || "") : ""
                textFormat: Text.PlainText
                font.pixelSize: 26
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                text: page.t ? (page.t.plan.description || "") : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: page.quiet
            }
            Label {
                visible: !!page.t && page.t.actionError !== ""
                text: page.t ? page.t.actionError : ""
                textFormat: Text.PlainText
                color: "#d63939"
            }
            PrimaryButton {
                visible: !!page.t && !!page.t.plan.planID && !page.onPlan
                text: qsTr("Start plan")
                enabled: !page.t.busy
                onClicked: page.t.startPlan(page.t.isoDate(0), planView.days, "skip")
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                Column {
                    spacing: 6
                    Repeater {
                        model: page.t ? page.t.planWeeks : []
                        delegate: Label {
                            required property var modelData
                            text: qsTr("Week %1").arg(modelData.week) + "  ·  " + modelData.totalText
                        }
                    }
                }
            }
        }
    }
}

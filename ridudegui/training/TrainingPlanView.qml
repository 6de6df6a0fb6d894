import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira
import "SafeMarkdown.js" as SafeMarkdown

// One training plan opened in place over the Training page: what it is, its
// weeks, and the card that starts it.
Rectangle {
    id: view

    property QtObject t: null
    signal myPlanRequested()

    readonly property var plan: t && t.plan ? t.plan : ({})
    readonly property bool onPlan: !!t && !!t.myPlan && Object.keys(t.myPlan).length > 0 && t.myPlan.completed !== true
    property var startDays: []
    property int startOffset: 0
    property string policy: "skip"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    color: pal.window
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)
    readonly property color surface: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.045)

    // Each plan opens with its own suggested days; seeded after the bindings
    // that read the plan have settled.
    function seed() {
        startDays = plan.defaultDays ? plan.defaultDays.slice() : []
        startOffset = 0
        policy = "skip"
    }
    onPlanChanged: Qt.callLater(seed)

    Shortcut {
        sequence: "Escape"
        enabled: view.visible
        onActivated: if (view.t) view.t.closePlan()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        font.family: "Inter"

        Item {
            width: scroll.availableWidth
            implicitHeight: column.implicitHeight + 64

            ColumnLayout {
                id: column
                width: Math.min(parent.width - 64, 1400)
                x: (parent.width - width) / 2
                y: 26
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        text: "‹  " + qsTr("Training plans")
                        color: pal.highlight
                        font.weight: Font.Medium
                        font.underline: backArea.containsMouse
                        MouseArea {
                            id: backArea
                            anchors.fill: parent
                            anchors.margins: -6
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: view.t.closePlan()
                        }
                    }
                    Item { Layout.fillWidth: true }
                    SettingsButton {
                        visible: view.onPlan
                        text: qsTr("My plan")
                        onClicked: {
                            view.t.closePlan()
                            view.myPlanRequested()
                        }
                    }
                }
                BusyIndicator { running: !!view.t && !!view.t.planLoading; visible: running }
                Label {
                    visible: !!view.t && !!view.t.planFailed
                    text: qsTr("This plan couldn't be loaded.")
                    color: view.mutedText
                }
                Label {
                    Layout.fillWidth: true
                    text: view.plan.name || ""
                    textFormat: Text.PlainText
                    font.pointSize: Qt.application.font.pointSize + 14
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: [view.plan.categoryName, view.plan.levelName,
                           view.plan.weeks ? qsTr("%1 weeks").arg(view.plan.weeks) : "", view.plan.hoursText]
                          .filter(x => !!x).join(" · ")
                    textFormat: Text.PlainText
                    color: view.mutedText
                }
                Label {
                    objectName: "planDescription"
                    Layout.fillWidth: true
                    text: SafeMarkdown.withoutHtmlOrPictures(view.plan.description)
                    textFormat: Text.MarkdownText
                    wrapMode: Text.Wrap
                    color: view.mutedText
                    onLinkActivated: function (link) { if (view.t) view.t.openUrl(link) }
                }
                Label {
                    Layout.fillWidth: true
                    visible: !!view.t && view.t.actionError !== ""
                    text: view.t ? view.t.actionError : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#d63939"
                }

                Rectangle {
                    visible: !!view.plan.planID && !view.onPlan
                    Layout.fillWidth: true
                    radius: 18
                    color: view.surface
                    implicitHeight: startColumn.implicitHeight + 44
                    ColumnLayout {
                        id: startColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 22
                        spacing: 10
                        Label { text: qsTr("Start this plan"); font.bold: true; font.pointSize: Qt.application.font.pointSize + 3 }
                        RowLayout {
                            spacing: 10
                            Label { text: qsTr("Start on"); color: view.mutedText }
                            PrefComboBox {
                                Layout.preferredWidth: 220
                                model: {
                                    const labels = []
                                    for (let d = 0; d <= 90; ++d)
                                        labels.push(view.t && view.t.dateLabel ? view.t.dateLabel(d) : view.t.isoDate(d))
                                    return labels
                                }
                                currentIndex: view.startOffset
                                onActivated: function (index) { view.startOffset = index }
                            }
                        }
                        Label { text: qsTr("Training days"); color: view.mutedText }
                        TrainingDayPicker {
                            Layout.fillWidth: true
                            names: view.t ? view.t.dayNames() : ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
                            days: view.startDays
                            onPicked: function (newDays) { view.startDays = newDays }
                        }
                        Label {
                            text: qsTr("Pick at least %1.").arg(view.plan.ridesPerWeek || 1)
                            color: view.mutedText
                            font.pointSize: Qt.application.font.pointSize - 1
                        }
                        RowLayout {
                            spacing: 10
                            Label { text: qsTr("If you miss a session"); color: view.mutedText }
                            PrefComboBox {
                                Layout.preferredWidth: 220
                                model: [qsTr("Move on"), qsTr("Keep every session")]
                                currentIndex: view.policy === "keep" ? 1 : 0
                                onActivated: function (index) { view.policy = index === 1 ? "keep" : "skip" }
                            }
                        }
                        PrimaryButton {
                            text: qsTr("Start plan")
                            enabled: !!view.t && !view.t.busy && view.startDays.length >= (view.plan.ridesPerWeek || 1)
                            onClicked: view.t.startPlan(view.t.isoDate(view.startOffset), view.startDays, view.policy)
                        }
                    }
                }

                Repeater {
                    model: view.t ? view.t.planWeeks : []
                    delegate: ColumnLayout {
                        id: week
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.topMargin: 10
                        spacing: 4
                        Label {
                            text: qsTr("Week %1").arg(week.modelData.week) + "  ·  " + week.modelData.totalText
                            font.weight: Font.DemiBold
                        }
                        Repeater {
                            model: week.modelData.sessions
                            delegate: RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 12
                                Label {
                                    Layout.fillWidth: true
                                    text: modelData.name || qsTr("Workout")
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                                Label { text: modelData.roleText || ""; color: view.mutedText }
                                Label { Layout.preferredWidth: 80; text: modelData.durationText || ""; color: view.mutedText; horizontalAlignment: Text.AlignRight }
                            }
                        }
                    }
                }
            }
        }
    }
}

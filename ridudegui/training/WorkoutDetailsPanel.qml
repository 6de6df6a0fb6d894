import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira
import "SafeMarkdown.js" as SafeMarkdown

// The workouts pane's selected workout: its profile, figures, tags and
// description, with the pane's one action pinned below them.
Rectangle {
    id: panel

    property Item pane: null

    readonly property var row: pane.selected
    readonly property bool compact: pane.compact
    readonly property bool wide: pane.wide
    readonly property alias bigGraph: bigGraph
    readonly property alias description: description
    readonly property alias descriptionView: descriptionView
    readonly property alias actionButton: actionButton
    readonly property string authorLine: row ? [row.author ? qsTr("By %1").arg(row.author) : "", row.typeName || ""]
                                               .filter(s => s !== "").join(" · ") : ""
    readonly property string figuresLine: row ? [row.durationText || "",
                                                 Number(row.tss) > 0 ? qsTr("TSS %1").arg(Math.round(Number(row.tss))) : "",
                                                 row.ifText ? qsTr("IF %1").arg(row.ifText) : ""]
                                                .filter(s => s !== "").join("  ·  ") : ""


    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    // A big figure of the workout with its unit, over its label.
    component WorkoutStat: Stat { valueSize: ThemeColors.fontDisplay; unitSize: ThemeColors.fontBodyLarge; labelSize: ThemeColors.fontSmall }

    radius: 22
    color: ThemeColors.surface
    visible: !compact || pane.showingDetails

    Layout.preferredWidth: wide ? 456 : compact ? -1 : parent ? parent.width : 0
    Layout.maximumWidth: wide ? 456 : Number.POSITIVE_INFINITY
    Layout.fillWidth: !wide
    Layout.fillHeight: wide || compact
    // Under the list the panel grows past 460 px when its profile, figures,
    // tags and button leave the description less than a few lines.
    Layout.preferredHeight: wide || compact ? -1
                            : Math.max(460, row ? content.implicitHeight + 2 * content.anchors.margins : 0)

    Label {
        objectName: "emptyLabel"
        visible: !panel.row
        anchors.centerIn: parent
        width: parent.width - 48
        text: qsTr("Select a workout to see its details.")
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: ThemeColors.mutedText
    }

    ColumnLayout {
        id: content
        visible: !!panel.row
        anchors.fill: parent
        anchors.margins: panel.compact ? 12 : 24
        spacing: 0

        SettingsButton {
            visible: panel.compact
            Layout.bottomMargin: 8
            text: "‹  " + qsTr("All workouts")
            onClicked: panel.pane.showingDetails = false
        }

        Rectangle {
            objectName: "profileTile"
            Layout.fillWidth: true
            Layout.fillHeight: panel.compact
            Layout.minimumHeight: panel.compact ? 60 : 0
            Layout.preferredHeight: panel.compact ? 120 : Math.max(170, Math.min(240, 0.26 * panel.pane.height))
            radius: 16
            color: ThemeColors.surface2
            WorkoutPowerGraph {
                id: bigGraph
                readonly property real scaleTop: Math.max(maxPowerWatts, ftp) * 1.1
                anchors.fill: parent
                anchors.margins: 14
                anchors.topMargin: 20
                raised: true
                powerSamples: panel.row && panel.row.samples ? panel.row.samples : []
                maxPowerWatts: panel.row && panel.row.maxPower ? panel.row.maxPower : 1
                workoutDurationSeconds: panel.row && panel.row.graphSeconds ? panel.row.graphSeconds : 1
                ftp: panel.pane.t ? panel.pane.t.ftp : 200
                ftpLineColor: ThemeColors.ftpLine
            }
            Label {
                objectName: "ftpBadge"
                visible: !panel.compact && bigGraph.ftp > 0
                x: bigGraph.x + bigGraph.width - width
                y: bigGraph.y + bigGraph.height - bigGraph.height * bigGraph.ftp / Math.max(1, bigGraph.scaleTop) - height - 3
                text: qsTr("FTP %1 W").arg(bigGraph.ftp)
                color: ThemeColors.mutedText
                font.pointSize: ThemeColors.fontTiny
                leftPadding: 6
                rightPadding: 6
                topPadding: 1
                bottomPadding: 1
                background: Rectangle { radius: 5; color: ThemeColors.veil }
            }
        }

        Label {
            Layout.fillWidth: true
            Layout.topMargin: panel.compact ? 8 : 18
            text: panel.row ? panel.row.name || "" : ""
            textFormat: Text.PlainText
            font.bold: true
            font.pointSize: (panel.compact  ? ThemeColors.fontHeadlineLarge : ThemeColors.fontDisplay)
            color: pal.windowText
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "authorLine"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: panel.authorLine
            textFormat: Text.PlainText
            color: ThemeColors.mutedText
            elide: Text.ElideRight
        }
        Label {
            objectName: "figuresLine"
            visible: panel.compact
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: panel.figuresLine
            textFormat: Text.PlainText
            color: pal.windowText
            elide: Text.ElideRight
        }
        Flow {
            objectName: "figuresRow"
            visible: !panel.compact
            Layout.fillWidth: true
            Layout.topMargin: 18
            spacing: 26
            WorkoutStat {
                value: panel.row ? panel.row.durationText || "" : ""
                label: qsTr("Time")
            }
            WorkoutStat {
                visible: !!panel.row && Number(panel.row.tss) > 0
                value: panel.row ? String(Math.round(Number(panel.row.tss) || 0)) : ""
                label: qsTr("TSS")
            }
            WorkoutStat {
                visible: !!panel.row && !!panel.row.ifText
                value: panel.row ? panel.row.ifText || "" : ""
                label: qsTr("Intensity")
            }
            WorkoutStat {
                visible: !!panel.row && Number(panel.row.maxPower) > 1
                value: panel.row ? String(panel.row.maxPower || "") : ""
                unit: qsTr("W")
                label: qsTr("Hardest effort")
            }
        }
        Flow {
            objectName: "tagsRow"
            visible: !panel.compact && !!panel.row && !!panel.row.tags && panel.row.tags.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 6
            Repeater {
                model: panel.row && panel.row.tags ? panel.row.tags : []
                Label {
                    required property var modelData
                    text: String(modelData)
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontFootnote
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 3
                    bottomPadding: 3
                    background: Rectangle { radius: height / 2; color: ThemeColors.surface2 }
                }
            }
        }
        Flickable {
            id: descriptionView
            visible: !panel.compact
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: panel.wide || panel.compact ? -1 : Math.min(description.height, 80)
            Layout.topMargin: 16
            clip: true
            contentWidth: width
            contentHeight: description.height
            interactive: contentHeight > height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: descriptionView.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            Label {
                id: description
                width: descriptionView.width
                text: SafeMarkdown.withoutHtmlOrPictures(panel.row ? panel.row.description : "")
                textFormat: Text.MarkdownText
                color: ThemeColors.mutedText
                font.family: "Inter"
                font.pointSize: ThemeColors.fontBodyLarge
                wrapMode: Text.Wrap
            }
        }
        PrimaryButton {
            id: actionButton
            Layout.fillWidth: true
            Layout.topMargin: 14
            Layout.preferredHeight: panel.compact ? 40 : 52
            text: "▶  " + panel.pane.actionText
            font.pointSize: (panel.compact  ? ThemeColors.fontBody : ThemeColors.fontLead)
            enabled: !!panel.pane.t && !!panel.row
            onClicked: panel.pane.ride(panel.row)
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira
import "Names.js" as Names

// The lower half of the workouts pane's left column: sortable headings, one
// page of workouts, and the pager. It keeps no state: the pane's model does.
ColumnLayout {
    id: part

    property Item pane: null

    readonly property alias list: list
    readonly property alias perPageChip: perPageChip
    readonly property alias pageButtonRow: pageButtonRow
    readonly property string rangeText: pane.rows.length === 0 ? ""
        : qsTr("%1–%2 of %3").arg(pane.pageStart + 1)
                       .arg(Math.min(pane.pageStart + pane.pageSize, pane.rows.length)).arg(pane.rows.length)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    // The rows leave this much room at the right for the list's scroll bar;
    // the headings leave the same, so each sits over its column.
    readonly property int scrollBarRoom: 12

    spacing: 0

    Item {
        Layout.fillWidth: true
        implicitHeight: 30
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14 + part.scrollBarRoom
            spacing: 16
            Label {
                visible: part.pane.showThumbs
                Layout.preferredWidth: part.pane.colThumb
                text: qsTr("Profile")
                color: ThemeColors.faintText
                font.pointSize: ThemeColors.fontCaption
            }
            WorkoutsHeading {
                pane: part.pane
                key: "name"
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                text: qsTr("Name") + part.pane.arrow(key)
            }
            WorkoutsHeading {
                pane: part.pane
                key: "type"
                visible: part.pane.showType
                Layout.preferredWidth: part.pane.colType
                text: qsTr("Type") + part.pane.arrow(key)
            }
            WorkoutsHeading {
                pane: part.pane
                key: "duration"
                Layout.preferredWidth: part.pane.colTime
                horizontalAlignment: Text.AlignRight
                text: qsTr("Time") + part.pane.arrow(key)
            }
            WorkoutsHeading {
                pane: part.pane
                key: "tss"
                Layout.preferredWidth: part.pane.colTss
                horizontalAlignment: Text.AlignRight
                text: qsTr("TSS") + part.pane.arrow(key)
            }
            WorkoutsHeading {
                pane: part.pane
                key: "if"
                Layout.preferredWidth: part.pane.colIf
                horizontalAlignment: Text.AlignRight
                text: qsTr("IF") + part.pane.arrow(key)
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: ThemeColors.hairline
        }
    }

    ListView {
        id: list
        objectName: "workoutList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.topMargin: 6
        Layout.minimumHeight: 200
        clip: true
        spacing: 2
        activeFocusOnTab: true
        highlight: null
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        model: part.pane.pageRows
        // The selected workout is the current row only while it is on the page shown.
        // Set, not bound: a new model makes the view pick a current row of its own.
        readonly property int selectedRow: part.pane.selectedIndex >= part.pane.pageStart
                                           && part.pane.selectedIndex < part.pane.pageStart + part.pane.pageSize
                                           ? part.pane.selectedIndex - part.pane.pageStart : -1
        onSelectedRowChanged: currentIndex = selectedRow
        onModelChanged: currentIndex = selectedRow
        onCountChanged: currentIndex = selectedRow
        Component.onCompleted: currentIndex = selectedRow
        ScrollBar.vertical: ScrollBar {}

        Keys.onUpPressed: part.pane.selectAt(part.pane.selectedIndex - 1)
        Keys.onDownPressed: part.pane.selectAt(part.pane.selectedIndex + 1)
        Keys.onReturnPressed: part.pane.ride(part.pane.selected)
        Keys.onEnterPressed: part.pane.ride(part.pane.selected)

        delegate: Rectangle {
            id: row
            required property var modelData
            readonly property bool isSelected: !!part.pane.selected && part.pane.selected.key === modelData.key
            readonly property string secondLine: modelData.summary
                ? String(modelData.summary) : modelData.source === "mine" ? String(modelData.author || "") : ""
            width: list.width - part.scrollBarRoom
            height: 62
            radius: 12
            color: isSelected ? part.pane.accentSoft : hover.containsMouse ? ThemeColors.surface : "transparent"
            border.width: isSelected ? 1 : 0
            border.color: list.activeFocus ? ThemeColors.selectedRowBorder : ThemeColors.selectedRowBorderIdle

            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    part.pane.selectedKey = row.modelData.key
                    list.forceActiveFocus()
                    if (part.pane.compact)
                        part.pane.showingDetails = true
                }
                onDoubleClicked: {
                    part.pane.selectedKey = row.modelData.key
                    part.pane.ride(row.modelData)
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 16
                Rectangle {
                    visible: part.pane.showThumbs
                    Layout.preferredWidth: part.pane.colThumb
                    Layout.preferredHeight: 38
                    Layout.alignment: Qt.AlignVCenter
                    radius: 8
                    color: ThemeColors.surface2
                    WorkoutPowerGraph {
                        anchors.fill: parent
                        anchors.topMargin: 5
                        anchors.bottomMargin: 5
                        anchors.leftMargin: 7
                        anchors.rightMargin: 7
                        powerSamples: row.modelData.samples || []
                        maxPowerWatts: row.modelData.maxPower || 1
                        workoutDurationSeconds: row.modelData.graphSeconds || 1
                        ftp: part.pane.t ? part.pane.t.ftp : 0
                        ftpLineColor: "transparent"
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 3
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: nameLabel.implicitHeight
                        Label {
                            id: nameLabel
                            // The room beside the badge, which stands after the name's own width:
                            // a width bound to that width looped, as a wrapped text measures it
                            // again whenever its width changes.
                            width: parent.width - (mineBadge.visible ? mineBadge.width + 8 : 0)
                            objectName: "workoutName"
                            text: Names.unbroken(row.modelData.name)
                            textFormat: Text.PlainText
                            color: pal.windowText
                            font.weight: Font.DemiBold
                            // A long title takes the row's second line before it is cut.
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Label {
                            id: mineBadge
                            visible: row.modelData.source === "mine"
                            x: Math.min(nameLabel.implicitWidth, nameLabel.width) + 8
                            anchors.verticalCenter: nameLabel.verticalCenter
                            text: qsTr("Mine")
                            color: pal.windowText
                            font.weight: Font.DemiBold
                            font.pointSize: ThemeColors.fontMicro
                            leftPadding: 7
                            rightPadding: 7
                            topPadding: 1
                            bottomPadding: 1
                            background: Rectangle { radius: 6; color: part.pane.accentSoft }
                        }
                    }
                    Label {
                        visible: text !== ""
                        Layout.fillWidth: true
                        text: row.secondLine
                        textFormat: Text.PlainText
                        color: ThemeColors.mutedText
                        font.pointSize: ThemeColors.fontSmall
                        elide: Text.ElideRight
                    }
                }
                Label {
                    objectName: "cell:type"
                    visible: part.pane.showType
                    Layout.preferredWidth: part.pane.colType
                    text: row.modelData.typeName || "–"
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                    elide: Text.ElideRight
                }
                Label {
                    Layout.preferredWidth: part.pane.colTime
                    horizontalAlignment: Text.AlignRight
                    text: part.pane.timeLabel(row.modelData.durationSec)
                    color: ThemeColors.mutedText
                }
                Label {
                    Layout.preferredWidth: part.pane.colTss
                    horizontalAlignment: Text.AlignRight
                    text: Number(row.modelData.tss) > 0 ? String(Math.floor(Number(row.modelData.tss) + 0.5)) : "–"
                    color: ThemeColors.mutedText
                }
                Label {
                    objectName: "cell:if"
                    Layout.preferredWidth: part.pane.colIf
                    horizontalAlignment: Text.AlignRight
                    text: row.modelData.ifText || "–"
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                }
            }
        }

        Label {
            objectName: "emptyMessage"
            visible: part.pane.rows.length === 0
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            text: part.pane.allRows.length === 0 ? qsTr("Loading workouts…") : qsTr("No workouts match.")
            color: ThemeColors.mutedText
        }
    }

    Rectangle {
        visible: part.pane.rows.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 4
        implicitHeight: 1
        color: ThemeColors.hairline
    }
    RowLayout {
        visible: part.pane.rows.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 6
        spacing: 12
        Label {
            objectName: "rangeText"
            text: part.rangeText
            color: ThemeColors.mutedText
        }
        WorkoutsMenuChip {
            id: perPageChip
            pane: part.pane
            implicitHeight: 34
            label: qsTr("Per page")
            options: part.pane.pageSizes.map(n => String(n))
            currentIndex: part.pane.pageSizes.indexOf(part.pane.pageSize)
            onPicked: index => part.pane.setPageSize(part.pane.pageSizes[index])
            background: Rectangle {
                radius: 10
                color: perPageChip.hovered ? ThemeColors.surface2 : ThemeColors.surface
            }
        }
        Item { Layout.fillWidth: true }
        Row {
            id: pageButtonRow
            visible: part.pane.pageCount > 1
            spacing: 4
            WorkoutsPageButton {
                pane: part.pane
                text: "‹"
                enabled: part.pane.page > 0
                Accessible.name: qsTr("Previous page")
                onClicked: part.pane.goToPage(part.pane.page - 1)
            }
            Repeater {
                model: part.pane.pageButtons
                WorkoutsPageButton {
                    required property int modelData
                    pane: part.pane
                    text: modelData < 0 ? "…" : String(modelData + 1)
                    enabled: modelData >= 0
                    current: modelData === part.pane.page
                    onClicked: part.pane.goToPage(modelData)
                }
            }
            WorkoutsPageButton {
                pane: part.pane
                text: "›"
                enabled: part.pane.page < part.pane.pageCount - 1
                Accessible.name: qsTr("Next page")
                onClicked: part.pane.goToPage(part.pane.page + 1)
            }
        }
    }
}

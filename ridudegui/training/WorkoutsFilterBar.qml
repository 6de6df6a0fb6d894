import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The upper half of the workouts pane's left column: the compact header line,
// the filter row with its ranges popover, the count and hint, and the note on
// the rider's own files. Every change is a write to the pane's model.
ColumnLayout {
    id: bar

    property Item pane: null

    readonly property alias compactName: compactName
    readonly property alias nameField: nameField
    readonly property alias rangesChip: rangesChip
    readonly property alias rangesPopup: rangesPopup
    readonly property alias timeSlider: timeSlider
    readonly property alias tssSlider: tssSlider
    readonly property alias ifSlider: ifSlider
    readonly property alias resetChip: resetChip
    readonly property alias showChip: showChip
    readonly property alias typeChip: typeChip
    readonly property alias tagChip: tagChip

    readonly property var sources: ["all", "velomira", "mine"]
    readonly property int rowCount: pane ? pane.rows.length : 0

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    spacing: 0

    RowLayout {
        visible: bar.pane.compact
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        spacing: 8
        CalmTextField {
            id: compactName
            objectName: "compactName"
            Layout.fillWidth: true
            placeholderText: qsTr("Search workouts")
            placeholderTextColor: ThemeColors.faintText
            onTextEdited: {
                bar.pane.filterText = text
                nameField.text = text
            }
        }
        SettingsButton {
            text: bar.pane.filtersExpanded ? qsTr("Done") : qsTr("Filters")
            onClicked: bar.pane.filtersExpanded = !bar.pane.filtersExpanded
        }
        Label {
            objectName: "compactCountLabel"
            text: qsTr("%n workout(s)", "", bar.rowCount)
            textFormat: Text.PlainText
            color: pal.windowText
        }
    }

    Flow {
        visible: !bar.pane.compact || bar.pane.filtersExpanded
        Layout.fillWidth: true
        spacing: 10

        TextField {
            id: nameField
            objectName: "nameField"
            visible: !bar.pane.compact
            width: 240
            height: 40
            leftPadding: 14
            placeholderText: qsTr("Search workouts")
            placeholderTextColor: ThemeColors.faintText
            color: pal.windowText
            onTextEdited: bar.pane.filterText = text
            background: Rectangle {
                radius: 12
                color: ThemeColors.surface
                border.width: nameField.activeFocus ? 1 : 0
                border.color: ThemeColors.accentBorder
            }
        }
        WorkoutsMenuChip {
            id: showChip
            pane: bar.pane
            label: qsTr("Show")
            options: [qsTr("All"), qsTr("Velomira"), qsTr("Mine")]
            currentIndex: Math.max(0, bar.sources.indexOf(bar.pane.source))
            onPicked: index => bar.pane.source = bar.sources[index]
        }
        WorkoutsMenuChip {
            id: typeChip
            pane: bar.pane
            label: qsTr("Type")
            options: [qsTr("All")].concat(bar.pane.types)
            currentIndex: bar.pane.typeFilter === "" ? 0 : bar.pane.types.indexOf(bar.pane.typeFilter) + 1
            onPicked: index => bar.pane.typeFilter = index === 0 ? "" : bar.pane.types[index - 1]
        }
        WorkoutsMenuChip {
            id: tagChip
            pane: bar.pane
            label: qsTr("Tag")
            options: [qsTr("Any")].concat(bar.pane.tags)
            currentIndex: bar.pane.tagFilter === "" ? 0 : bar.pane.tags.indexOf(bar.pane.tagFilter) + 1
            onPicked: index => bar.pane.tagFilter = index === 0 ? "" : bar.pane.tags[index - 1]
        }
        AbstractButton {
            id: rangesChip
            objectName: "rangesChip"
            readonly property bool narrowed: bar.pane.rangesNarrowed > 0
            height: 40
            width: rangesContent.implicitWidth + 28
            hoverEnabled: true
            onClicked: rangesPopup.open()
            background: Rectangle {
                radius: 12
                color: rangesChip.narrowed ? bar.pane.accentSoft : rangesChip.hovered ? ThemeColors.surface2 : ThemeColors.surface
                border.width: rangesChip.narrowed || rangesChip.visualFocus ? 1 : 0
                border.color: ThemeColors.focusRing
            }
            contentItem: Item {
                Row {
                    id: rangesContent
                    anchors.centerIn: parent
                    spacing: 8
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Time, TSS, intensity")
                        textFormat: Text.PlainText
                        color: pal.windowText
                    }
                    Rectangle {
                        objectName: "rangesBadge"
                        visible: rangesChip.narrowed
                        anchors.verticalCenter: parent.verticalCenter
                        height: badgeText.implicitHeight + 2
                        width: Math.max(height, badgeText.implicitWidth + 12)
                        radius: height / 2
                        color: pal.highlight
                        Label {
                            id: badgeText
                            anchors.centerIn: parent
                            text: String(bar.pane.rangesNarrowed)
                            color: pal.highlightedText
                            font.weight: Font.DemiBold
                            font.pointSize: ThemeColors.fontTiny
                        }
                    }
                }
            }

            Popup {
                id: rangesPopup
                y: rangesChip.height + 6
                width: 380
                padding: 20
                font.family: "Inter"
                background: Rectangle {
                    radius: 16
                    color: ThemeColors.popoverPanel
                    border.width: 1
                    border.color: ThemeColors.hairline
                }
                contentItem: ColumnLayout {
                    spacing: 16
                    WorkoutsRangeRow {
                        pane: bar.pane
                        title: qsTr("Time")
                        lowText: bar.pane.timeLabel(timeSlider.first.value)
                        highText: bar.pane.timeLabel(timeSlider.second.value)
                        PrefRangeSlider {
                            id: timeSlider
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            from: bar.pane.timeLo
                            to: bar.pane.timeHi
                            stepSize: 60
                            snapMode: RangeSlider.SnapAlways
                            first.onMoved: bar.pane.minTime = first.value
                            second.onMoved: bar.pane.maxTime = second.value
                        }
                    }
                    WorkoutsRangeRow {
                        pane: bar.pane
                        title: qsTr("TSS")
                        lowText: String(Math.floor(tssSlider.first.value + 0.5))
                        highText: String(Math.floor(tssSlider.second.value + 0.5))
                        PrefRangeSlider {
                            id: tssSlider
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            from: bar.pane.tssLo
                            to: bar.pane.tssHi
                            stepSize: 1
                            snapMode: RangeSlider.SnapAlways
                            first.onMoved: bar.pane.minTss = first.value
                            second.onMoved: bar.pane.maxTss = second.value
                        }
                    }
                    WorkoutsRangeRow {
                        pane: bar.pane
                        title: qsTr("Intensity (IF)")
                        lowText: ifSlider.first.value.toFixed(2)
                        highText: ifSlider.second.value.toFixed(2)
                        PrefRangeSlider {
                            id: ifSlider
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            from: bar.pane.ifLo
                            to: bar.pane.ifHi
                            stepSize: 0.01
                            snapMode: RangeSlider.SnapAlways
                            first.onMoved: bar.pane.minIf = first.value
                            second.onMoved: bar.pane.maxIf = second.value
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        SettingsButton {
                            text: qsTr("Reset")
                            onClicked: bar.pane.snapSliders()
                        }
                        Item { Layout.fillWidth: true }
                        PrimaryButton {
                            text: qsTr("Done")
                            onClicked: rangesPopup.close()
                        }
                    }
                }
            }
        }
        AbstractButton {
            id: resetChip
            objectName: "resetChip"
            visible: bar.pane.anyFilter
            height: 40
            width: resetLabel.implicitWidth + 28
            hoverEnabled: true
            Accessible.name: qsTr("Reset filters")
            onClicked: bar.pane.resetFilters()
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            background: Rectangle {
                radius: 12
                color: resetChip.pressed || resetChip.hovered
                       ? ThemeColors.filterChipHover : ThemeColors.surface2
                border.width: resetChip.visualFocus ? 1 : 0
                border.color: pal.highlight
            }
            contentItem: Label {
                id: resetLabel
                text: qsTr("Reset filters")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: pal.windowText
                font.weight: Font.Medium
            }
        }
    }

    RowLayout {
        visible: !bar.pane.compact
        Layout.fillWidth: true
        Layout.topMargin: 16
        Layout.bottomMargin: 8
        spacing: 14
        Label {
            objectName: "countLabel"
            text: qsTr("%1 workout(s)", "", bar.rowCount).arg("<b>" + bar.rowCount + "</b>")
            textFormat: Text.StyledText
            color: ThemeColors.mutedText
        }
        Label {
            Layout.fillWidth: true
            text: bar.pane.hintText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ThemeColors.faintText
        }
    }

    Label {
        objectName: "ownFilesNote"
        visible: bar.pane.source === "mine"
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        text: qsTr("Add your own .zwo, .erg or .mrc files to %1 and they appear here.")
              .arg(bar.pane.t ? bar.pane.t.myWorkoutsFolder : "")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ThemeColors.mutedText
    }
}

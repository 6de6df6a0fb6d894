import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The ride queue beside the catalogue in Build a Queue mode: the rides in
// the order they will be ridden, joined runs marked, the totals, and the
// buttons that clear and start the queue. The queue lives in the back-end.
Pane {
    id: root

    property var q: null
    readonly property bool hasRides: !!q && q.count > 0

    padding: 0
    background: Item {}
    font.family: "Inter"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    component RowIconButton: AbstractButton {
        id: ib
        property string tip: ""
        hoverEnabled: true
        implicitWidth: 30
        implicitHeight: 30
        SystemPalette { id: ibPal; colorGroup: SystemPalette.Active }
        background: Rectangle {
            radius: width / 2
            color: !ib.enabled ? "transparent" : ib.pressed ? ThemeColors.glyphButtonPressed : ib.hovered ? ThemeColors.glyphButtonHover : "transparent"
            border.width: ib.visualFocus ? 1 : 0
            border.color: ibPal.highlight
        }
        contentItem: Label {
            text: ib.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pointSize: ThemeColors.fontSmall
            color: ib.enabled ? ThemeColors.glyph : ThemeColors.glyphDisabled
        }
        ToolTip.visible: hovered && tip !== ""
        ToolTip.delay: 500
        ToolTip.text: tip
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: headerCol.implicitHeight + 32
            radius: 16
            color: ThemeColors.surface
            ColumnLayout {
                id: headerCol
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 6
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Ride Queue")
                    font.pointSize: ThemeColors.fontTitleLarge
                    font.weight: Font.DemiBold
                    color: pal.windowText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    objectName: "queueHint"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: ThemeColors.mutedText
                    text: root.hasRides ? qsTr("Rides play back-to-back. Each is saved as its own activity.")
                                        : qsTr("Add rides from the catalog to build your queue.")
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 16
            color: ThemeColors.surface

            ListView {
                id: queueList
                objectName: "queueList"
                anchors.fill: parent
                anchors.margins: 8
                model: root.q
                clip: true
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string displayName
                    required property string distanceText
                    required property string elevationText
                    required property bool joinsPrevious
                    required property bool joinsNext
                    required property int runParity
                    readonly property bool inRun: joinsPrevious || joinsNext
                    readonly property color runHue: runParity === 1 ? Qt.rgba(0.20, 0.55, 0.90, 1.0)
                                                                    : Qt.rgba(0.20, 0.72, 0.35, 1.0)
                    width: ListView.view ? ListView.view.width : 0
                    height: rowContent.implicitHeight + 16
                    radius: 12
                    color: !inRun ? (rowHover.hovered ? ThemeColors.surface3 : ThemeColors.surface2)
                         : runParity === 1 ? (rowHover.hovered ? ThemeColors.runRowHover : ThemeColors.runRow)
                         : rowHover.hovered ? ThemeColors.runRowAltHover : ThemeColors.runRowAlt
                    HoverHandler { id: rowHover }

                    Rectangle {
                        visible: row.inRun
                        x: 3
                        width: 3
                        radius: 1.5
                        y: row.joinsPrevious ? -3 : 8
                        height: (row.joinsNext ? row.height + 3 : row.height - 8) - y
                        color: Qt.rgba(row.runHue.r, row.runHue.g, row.runHue.b, 0.85)
                    }

                    RowLayout {
                        id: rowContent
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 8
                        anchors.topMargin: 8
                        anchors.bottomMargin: 8
                        spacing: 10
                        Rectangle {
                            implicitWidth: 26
                            implicitHeight: 26
                            radius: 13
                            color: ThemeColors.surface3
                            Label {
                                anchors.centerIn: parent
                                text: row.index + 1
                                font.weight: Font.DemiBold
                                font.pointSize: ThemeColors.fontSmall
                                color: pal.windowText
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            Label {
                                Layout.fillWidth: true
                                text: row.displayName
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                color: pal.windowText
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.distanceText + " · " + row.elevationText
                                font.pointSize: ThemeColors.fontSmall
                                color: ThemeColors.mutedText
                                elide: Text.ElideRight
                            }
                        }
                        RowIconButton {
                            text: "▲"
                            tip: qsTr("Move up")
                            enabled: row.index > 0
                            onClicked: if (root.q) root.q.moveSegment(row.index, row.index - 1)
                        }
                        RowIconButton {
                            text: "▼"
                            tip: qsTr("Move down")
                            enabled: !!root.q && row.index < root.q.count - 1
                            onClicked: if (root.q) root.q.moveSegment(row.index, row.index + 1)
                        }
                        RowIconButton {
                            text: "✕"
                            tip: qsTr("Remove")
                            onClicked: if (root.q) root.q.removeAt(row.index)
                        }
                    }
                }

                ColumnLayout {
                    objectName: "queueEmpty"
                    visible: !root.hasRides
                    anchors.centerIn: parent
                    width: queueList.width - 48
                    spacing: 10
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "≡"
                        font.pointSize: ThemeColors.fontHeroLarge
                        color: ThemeColors.faintText
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: qsTr("No rides in the queue yet.")
                        color: ThemeColors.mutedText
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: totalsGrid.implicitHeight + 32
            visible: root.hasRides
            radius: 16
            color: ThemeColors.surface
            GridLayout {
                id: totalsGrid
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                columns: width < 480 ? 2 : 4
                columnSpacing: 12
                rowSpacing: 10
                RideFigure {
                    label: qsTr("Rides")
                    value: root.q ? root.q.count : 0
                }
                RideFigure {
                    label: qsTr("Distance")
                    value: root.q ? root.q.totalDistanceText : ""
                }
                RideFigure {
                    label: qsTr("Elevation")
                    value: root.q ? root.q.totalElevationText : ""
                }
                RideFigure {
                    label: qsTr("Ride time")
                    value: root.q ? root.q.totalTimeText : ""
                    tip: qsTr("Estimated ride time")
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                id: clearButton
                text: qsTr("Clear")
                enabled: root.hasRides
                Layout.preferredHeight: 54
                leftPadding: 22
                rightPadding: 22
                font.weight: Font.Medium
                contentItem: Label {
                    text: clearButton.text
                    font: clearButton.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: clearButton.enabled ? pal.windowText : ThemeColors.faintText
                }
                background: Rectangle {
                    radius: 12
                    color: !clearButton.enabled ? ThemeColors.surface
                           : clearButton.pressed || clearButton.hovered ? ThemeColors.surface3 : ThemeColors.surface2
                    border.width: clearButton.visualFocus ? 2 : 0
                    border.color: pal.highlight
                }
                onClicked: if (root.q) root.q.clear()
            }
            // A disabled button hears no pointer: its holder tells it where the pointer is.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                HoverHandler { id: startHover; objectName: "startQueueHover" }
                Button {
                    id: startButton
                    objectName: "startQueue"
                    anchors.fill: parent
                    text: "▶  " + qsTr("Start Queue")
                    font.pointSize: 15
                    font.weight: Font.DemiBold
                    enabled: !!root.q && root.q.canStart
                    contentItem: Label {
                        text: startButton.text
                        font: startButton.font
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: startButton.enabled ? pal.highlightedText : ThemeColors.faintText
                    }
                    background: Rectangle {
                        radius: 12
                        color: !startButton.enabled ? ThemeColors.surface2
                               : startButton.pressed ? ThemeColors.accentPressed
                               : startButton.hovered ? ThemeColors.accentHover : pal.highlight
                        border.width: startButton.visualFocus ? 2 : 0
                        border.color: pal.highlightedText
                    }
                    ToolTip.visible: startHover.hovered && !startButton.enabled
                    ToolTip.text: qsTr("Add at least 2 rides to start a queue.")
                    onClicked: if (root.q) root.q.startQueue()
                }
            }
        }
    }
}

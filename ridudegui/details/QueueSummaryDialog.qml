import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The "Queue complete" window: the totals of the queue's saved rides, and
// stars and a heart for each ride that can be rated.
DialogSheet {
    id: root

    // The dialog's back-end, from the window that shows it.
    required property QueueSummaryDialogBackend qsum
    readonly property QueueSummaryDialogBackend m: qsum

    width: 480
    height: 340
    bodySpacing: 12
    footerGap: 12
    bodyFills: true

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    component StatTile: Rectangle {
        id: tile
        property string k: ""
        property string v: ""
        SystemPalette { id: tPal; colorGroup: SystemPalette.Active }
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: tileCol.implicitHeight + 24
        radius: 12
        color: ThemeColors.tile
        ColumnLayout {
            id: tileCol
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.k
                color: ThemeColors.mutedText
                font.pointSize: ThemeColors.fontCaption
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: tile.v
                color: tPal.windowText
                font.pointSize: ThemeColors.fontTitle
                font.weight: Font.Light
                elide: Text.ElideRight
            }
        }
    }

    Label {
        objectName: "dialogTitle"
        Layout.fillWidth: true
        text: qsTr("Queue complete")
        font.pointSize: ThemeColors.fontTitleLarge
        font.weight: Font.DemiBold
        color: pal.windowText
    }
    Label {
        Layout.fillWidth: true
        text: root.m ? qsTr("%n ride(s) completed — each saved separately.", "", root.m.segments) : ""
        wrapMode: Text.WordWrap
        color: ThemeColors.mutedText
    }
    GridLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        columns: 3
        rowSpacing: 8
        columnSpacing: 8
        StatTile { k: qsTr("Rides"); v: root.m ? root.m.segments : "" }
        StatTile { k: qsTr("Distance"); v: root.m ? root.m.distanceText : "" }
        StatTile { k: qsTr("Elevation ↑"); v: root.m ? root.m.elevationText : "" }
        StatTile { k: qsTr("Time"); v: root.m ? root.m.durationText : "" }
        StatTile {
            k: qsTr("Avg power")
            v: root.m ? root.m.avgPowerText : ""
            visible: !!root.m && root.m.hasPower
        }
        StatTile {
            k: qsTr("Calories")
            v: root.m ? root.m.caloriesText : ""
            visible: !!root.m && root.m.hasPower
        }
    }
    ColumnLayout {
        id: rating
        objectName: "rateSection"
        visible: !!root.m && root.m.rides.length > 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.topMargin: 6
        spacing: 4
        Label {
            text: qsTr("Rate your rides")
            font.weight: Font.DemiBold
            color: pal.windowText
        }
        ListView {
            id: rateList
            objectName: "rateList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(count, 6) * 40
            clip: true
            interactive: contentHeight > height
            model: root.m ? root.m.rides : []
            ScrollBar.vertical: ScrollBar {
                policy: rateList.contentHeight > rateList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            delegate: RowLayout {
                id: rateRow
                required property var modelData
                required property int index
                // Clear of the bar, which shows whenever the list scrolls.
                width: ListView.view.width
                       - (ListView.view.ScrollBar.vertical.visible ? ListView.view.ScrollBar.vertical.width : 0)
                height: 40
                spacing: 10
                Label {
                    Layout.fillWidth: true
                    text: rateRow.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: pal.windowText
                }
                Row {
                    spacing: 0
                    Repeater {
                        model: 5
                        Item {
                            id: star
                            required property int index
                            readonly property bool filled: rateRow.modelData.rating > index
                            width: 26
                            height: 30
                            Text {
                                anchors.centerIn: parent
                                text: star.filled ? "★" : "☆"
                                font.pointSize: 16
                                color: star.filled ? ThemeColors.goldText : ThemeColors.faintText
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: if (root.m) root.m.setRating(rateRow.index, star.index + 1)
                            }
                        }
                    }
                }
                Item {
                    implicitWidth: 30
                    implicitHeight: 30
                    Text {
                        anchors.centerIn: parent
                        text: rateRow.modelData.favorite ? "♥" : "♡"
                        font.pointSize: 15
                        color: rateRow.modelData.favorite ? "#FFC107" : ThemeColors.mutedText
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (root.m) root.m.toggleFavorite(rateRow.index)
                    }
                    HoverHandler { id: favHover }
                    ToolTip.visible: favHover.hovered
                    ToolTip.delay: 500
                    ToolTip.text: rateRow.modelData.favorite ? qsTr("Remove from favourites")
                                                             : qsTr("Add to favourites")
                }
            }
        }
    }
    Item {
        Layout.fillHeight: true
        visible: !rating.visible
    }

    footer: RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        SettingsButton {
            objectName: "doneButton"
            text: qsTr("Done")
            accent: true
            focus: true
            onClicked: if (root.m) root.m.requestClose()
            // The sheet's panes are focus scopes of their own: the focus is
            // taken through them, so that Return closes the window at once.
            Component.onCompleted: forceActiveFocus()
        }
    }

    overlays: CalmToolTips {}
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira
import "PixelShares.js" as PixelShares

// The end of a ride: what the dialog asks, the ride's figures, its best
// efforts and time in power zones, and what becomes of the ride.
DialogSheet {
    id: root

    // The dialog's back-end, from the window that shows it.
    required property EndRunDialogBackend ert
    readonly property EndRunDialogBackend m: ert
    readonly property PostRideSummary s: m ? m.summary : null
    readonly property color card: ThemeColors.summaryCard
    readonly property bool dark: pal.window.hslLightness < 0.5
    readonly property color goldText: dark ? "#ffe08a" : "#8a6400"
    readonly property bool wide: width >= 1000
    // The first save key asks for the save; later ones, however fast, do not.
    property bool keySaveSent: false
    // The footer's button that Return or Enter presses: the one with the focus.
    readonly property SettingsButton focusedButton: continueButton.activeFocus ? continueButton
                                                  : discardButton.activeFocus ? discardButton
                                                  : coolDownButton.activeFocus ? coolDownButton
                                                  : saveButton.activeFocus ? saveButton : null

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 1180
    height: 860
    bodySpacing: 18
    footerGap: 14
    // The save button holds the focus, so that the keys reach the handler below.
    Component.onCompleted: saveButton.forceActiveFocus()

    // Return and Enter on the focused Save arrive as its click, held ones as
    // repeated clicks: they too ask for one save at most.
    function saveOnce() {
        if (!m || keySaveSent)
            return
        keySaveSent = true
        m.requestSave()
    }

    Keys.onPressed: (event) => {
        if (!m || event.isAutoRepeat)
            return
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        // Tabbed to another button, Return presses that one, as the key hint says.
        if (enter && focusedButton && focusedButton !== saveButton) {
            focusedButton.clicked()
            event.accepted = true
        } else if (enter || event.key === Qt.Key_S) {
            console.info("EndRunDialog: save key", event.key, keySaveSent ? "(save already sent)" : "-> save")
            saveOnce()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape && m.showCancel) {
            m.requestContinue()
            event.accepted = true
        }
    }

    // A figure as a big number: its label, the number large with its unit
    // small beside it, and a quiet line under it. The back-end splits the
    // value text and writes every line.
    component BigNumber: ColumnLayout {
        id: bigNumber
        property string label
        property string number
        property string unit
        property string subLine
        property real valueSize: ThemeColors.fontPoster
        spacing: 2
        Label {
            objectName: "bigNumberLabel"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: bigNumber.label
            textFormat: Text.PlainText
            // A label a little too long for its tile (a larger application
            // font) is set a little smaller before it is cut.
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: ThemeColors.fontTiny
            elide: Text.ElideRight
            color: ThemeColors.mutedText
            font.pointSize: ThemeColors.fontCaption
        }
        Row {
            spacing: 4
            Label {
                id: numberText
                objectName: "bigNumberValue"
                text: bigNumber.number
                textFormat: Text.PlainText
                color: ThemeColors.ink
                font.pointSize: bigNumber.valueSize
                font.weight: Font.Light
            }
            Label {
                objectName: "bigNumberUnit"
                visible: bigNumber.unit !== ""
                anchors.baseline: numberText.baseline
                text: bigNumber.unit
                textFormat: Text.PlainText
                color: ThemeColors.mutedText
                // A unit of capitals only ("W") set that small reads as lower
                // case ("330 w"): it stands as tall as the number's digits.
                readonly property bool capitals: /[A-Z]/.test(text) && !/[a-z]/.test(text)
                font.pointSize: bigNumber.valueSize * (capitals ? 1 : 0.45)
                font.weight: capitals ? Font.Light : Font.Medium
            }
        }
        Label {
            objectName: "bigNumberSubLine"
            visible: bigNumber.subLine !== ""
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: bigNumber.subLine
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ThemeColors.faintText
            font.pointSize: ThemeColors.fontSmall
        }
    }

    component CardTitle: Label {
        color: ThemeColors.mutedText
        font.family: "Inter"
        font.weight: Font.DemiBold
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 16
        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2
            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                text: root.m ? root.m.title : ""
                elide: Text.ElideRight
                color: ThemeColors.mutedText
                font.pointSize: ThemeColors.fontBody
            }
            Label {
                objectName: "rideName"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.m ? root.m.rideName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: ThemeColors.ink
                font.pointSize: ThemeColors.fontHero
                font.bold: true
            }
        }
        Rectangle {
            objectName: "ringsChip"
            visible: root.s ? root.s.hasRings : false
            Layout.alignment: Qt.AlignVCenter
            radius: height / 2
            implicitHeight: rings.implicitHeight + 14
            implicitWidth: rings.implicitWidth + 30
            color: root.s && root.s.ringsColor !== "" ? root.s.ringsColor : "transparent"
            Row {
                id: rings
                readonly property color given: root.s && root.s.ringsTextColor !== "" ? root.s.ringsTextColor
                                                                                       : ThemeColors.ink
                readonly property color ink: root.s && root.s.ringsColor !== "" ? ThemeColors.inkOn(parent.color, given)
                                                                                : given
                anchors.centerIn: parent
                spacing: 8
                Label {
                    id: ringsFigure
                    text: root.s ? root.s.ringsText : ""
                    color: rings.ink
                    font.pointSize: ThemeColors.fontTitleSmall
                    font.bold: true
                }
                Label {
                    anchors.baseline: ringsFigure.baseline
                    objectName: "ringsWord"
                    text: qsTr("Ring(s) · %1", "", root.s ? root.s.rings : 0).arg(root.s ? root.s.ringsTierText : "")
                    color: rings.ink
                    font.pointSize: ThemeColors.fontCaption
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    Rectangle {
        objectName: "personalBest"
        visible: root.m ? root.m.hasLeaderboard && root.m.isPersonalBest : false
        Layout.fillWidth: true
        implicitHeight: bestRow.implicitHeight + 24
        radius: 12
        color: ThemeColors.awardWash
        border.width: 1
        border.color: ThemeColors.awardLine
        RowLayout {
            id: bestRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Label { text: "\u2605"; color: root.goldText; font.pointSize: ThemeColors.fontTitle }
            Label {
                text: qsTr("New personal best")
                color: root.goldText
                font.pointSize: ThemeColors.fontCallout
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                elide: Text.ElideRight
                text: !root.m ? "" : root.m.positionText !== "" && root.m.gapText !== ""
                                       ? root.m.positionText + "  ·  " + root.m.gapText
                                       : root.m.positionText + root.m.gapText
                color: ThemeColors.mutedText
                font.pointSize: ThemeColors.fontBodyLarge
            }
        }
    }

    // The big numbers between two hairlines: one row when wide, otherwise
    // three to a row; each tile after the first of its row has a divider.
    ColumnLayout {
        objectName: "bigNumbers"
        visible: root.s !== null
        Layout.fillWidth: true
        spacing: 14
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ThemeColors.rule }
        // Rows a Repeater makes stand in a positioner, never straight in a layout:
        // this Qt's layouts keep a dropped row until their next polish, and a new
        // width before it arranges the row after it has gone.
        // It takes its layout's width itself: a layout passes over an item
        // without height, and rows as wide as their positioner give it none before.
        Grid {
            id: tiles
            objectName: "bigNumberTiles"
            readonly property int count: root.m ? root.m.bigNumbers.length : 0
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            columns: Math.max(1, root.wide ? count : Math.min(3, count))
            columnSpacing: 0
            rowSpacing: 14
            function cellWidth(i) { return PixelShares.cellWidth(width, columns, 0, i % columns) }
            Repeater {
                model: root.m ? root.m.bigNumbers : []
                delegate: Item {
                    id: tile
                    required property var modelData
                    required property int index
                    readonly property bool firstOfRow: tile.index % tiles.columns === 0
                    objectName: "bigNumber"
                    readonly property var grid: parent
                    width: grid ? grid.cellWidth(tile.index) : 0
                    implicitHeight: stat.implicitHeight
                    Rectangle {
                        visible: !tile.firstOfRow
                        width: 1
                        height: parent.height
                        color: ThemeColors.rule
                    }
                    BigNumber {
                        id: stat
                        x: tile.firstOfRow ? 0 : 20
                        width: Math.max(0, parent.width - x)
                        label: tile.modelData.label
                        number: tile.modelData.number
                        unit: tile.modelData.unit
                        subLine: tile.modelData.subLine
                        valueSize: ThemeColors.fontPoster
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ThemeColors.rule }
    }

    // When the figures cover less than the saved file holds.
    Label {
        objectName: "summaryNote"
        Layout.fillWidth: true
        visible: text !== ""
        text: root.m ? root.m.summaryNote : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: ThemeColors.faintText
        font.pointSize: ThemeColors.fontCaption
    }

    GridLayout {
        id: middle
        readonly property bool rightShown: (root.s ? root.s.hasPowerZones : false)
                                           || (root.m ? root.m.hasLeaderboard : false)
        Layout.fillWidth: true
        columns: root.wide && rightShown ? 2 : 1
        rowSpacing: 18
        columnSpacing: 18

        Rectangle {
            id: climbCard
            objectName: "climbCard"
            visible: (root.m ? root.m.rideValid : false) || (root.s ? root.s.hasPeakPower : false)
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            Layout.alignment: Qt.AlignTop
            implicitHeight: climbColumn.implicitHeight + 28
            radius: 12
            color: root.card
            ColumnLayout {
                id: climbColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 14
                spacing: 8
                CardTitle { text: qsTr("Elevation profile") }
                RideProfileItem {
                    objectName: "elevationProfile"
                    visible: root.m ? root.m.rideValid : false
                    Layout.fillWidth: true
                    Layout.preferredHeight: 150
                    rlv: root.m ? root.m.rlv : null
                    showMarkers: true
                    transparentBackground: true
                    themeColor: pal.window
                    // The slope colours stand on the card; the labels, drawn
                    // in the text colour, on plates of the window's.
                    labelGround: pal.window
                    highlightStartDistance: root.m ? root.m.courseStartDistance : -1
                    highlightEndDistance: root.m ? root.m.courseEndDistance : -1
                    highlightColor: root.dark ? "#3a4560" : "#c8d3e6"
                }
                // In a positioner, as the big numbers are; the tiles share the width.
                Row {
                    objectName: "bestEffortTiles"
                    visible: root.s ? root.s.hasPeakPower : false
                    Layout.fillWidth: true
                    width: parent ? parent.width : 0
                    Layout.topMargin: 4
                    spacing: 10
                    function cellWidth(i) { return PixelShares.cellWidth(width, bestTiles.count, spacing, i) }
                    Repeater {
                        id: bestTiles
                        model: root.m ? root.m.bestEfforts : []
                        delegate: Rectangle {
                            id: bestTile
                            required property var modelData
                            required property int index
                            readonly property var row: parent
                            width: row ? row.cellWidth(bestTile.index) : 0
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            implicitHeight: bestNumber.implicitHeight + 18
                            radius: 10
                            color: ThemeColors.tile
                            BigNumber {
                                id: bestNumber
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: 12
                                anchors.rightMargin: 9
                                label: bestTile.modelData.label
                                number: bestTile.modelData.number
                                unit: bestTile.modelData.unit
                                valueSize: ThemeColors.fontTitleLarge
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            visible: middle.rightShown
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.alignment: Qt.AlignTop
            spacing: 18

            Rectangle {
                visible: root.s ? root.s.hasPowerZones : false
                Layout.fillWidth: true
                implicitHeight: zonesColumn.implicitHeight + 28
                radius: 12
                color: root.card
                ColumnLayout {
                    id: zonesColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 14
                    spacing: 10
                    CardTitle { text: qsTr("Time in power zones") }
                    // In a positioner, as the best efforts are.
                    Column {
                        objectName: "powerZoneRows"
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        visible: zoneRows.count > 0
                        spacing: 10
                        Repeater {
                            id: zoneRows
                            model: root.s ? root.s.powerZones : []
                            delegate: RowLayout {
                                id: zoneRow
                                required property var modelData
                                width: parent ? parent.width : 0
                                spacing: 8
                                Label {
                                    text: zoneRow.modelData.label
                                    color: ThemeColors.mutedText
                                    font.pointSize: ThemeColors.fontCaption
                                    Layout.preferredWidth: Math.max(26, implicitWidth)
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    height: 9
                                    radius: 4.5
                                    color: ThemeColors.zoneTrack
                                    Rectangle {
                                        visible: zoneRow.modelData.fraction > 0
                                        width: parent.width * Math.max(0, zoneRow.modelData.fraction)
                                        height: parent.height
                                        radius: 4.5
                                        color: zoneRow.modelData.color
                                    }
                                }
                                Label {
                                    text: zoneRow.modelData.timeText
                                    color: ThemeColors.ink
                                    font.pointSize: ThemeColors.fontCaption
                                    horizontalAlignment: Text.AlignRight
                                    Layout.preferredWidth: Math.max(56, implicitWidth)
                                }
                                Label {
                                    text: zoneRow.modelData.percentText
                                    color: ThemeColors.faintText
                                    font.pointSize: ThemeColors.fontCaption
                                    horizontalAlignment: Text.AlignRight
                                    Layout.preferredWidth: Math.max(38, implicitWidth)
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "leaderboardCard"
                visible: root.m ? root.m.hasLeaderboard : false
                Layout.fillWidth: true
                implicitHeight: boardColumn.implicitHeight + 28
                radius: 12
                color: root.card
                ColumnLayout {
                    id: boardColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 14
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        CardTitle { text: qsTr("Leaderboard"); Layout.fillWidth: true }
                        Label {
                            text: root.m ? root.m.positionText : ""
                            color: ThemeColors.faintText
                            font.pointSize: ThemeColors.fontCaption
                        }
                    }
                    Label {
                        visible: text !== ""
                        text: root.m ? root.m.gapText : ""
                        color: ThemeColors.mutedText
                        font.pointSize: ThemeColors.fontCaption
                    }
                    // In a positioner, as the best efforts are.
                    Column {
                        objectName: "standingRowsColumn"
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        visible: standingRows.count > 0
                        spacing: 8
                        Repeater {
                            id: standingRows
                            model: root.m && root.m.hasStandingsList ? root.m.standings : []
                            delegate: RowLayout {
                                id: standingRow
                                required property var modelData
                                readonly property color rowColor: standingRow.modelData.isMe ? root.goldText : ThemeColors.ink
                                width: parent ? parent.width : 0
                                height: Math.max(28, implicitHeight)
                                spacing: 10
                                Label {
                                    text: standingRow.modelData.rank
                                    color: standingRow.modelData.isMe ? root.goldText : ThemeColors.faintText
                                    font.pointSize: ThemeColors.fontBody
                                    Layout.preferredWidth: Math.max(28, implicitWidth)
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: standingRow.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: standingRow.rowColor
                                    font.pointSize: ThemeColors.fontBody
                                    font.weight: standingRow.modelData.isMe ? Font.DemiBold : Font.Normal
                                }
                                Label {
                                    text: standingRow.modelData.timeText
                                    color: standingRow.rowColor
                                    font.pointSize: ThemeColors.fontBody
                                }
                                Label {
                                    text: standingRow.modelData.gapText
                                    color: ThemeColors.faintText
                                    font.pointSize: ThemeColors.fontCaption
                                    horizontalAlignment: Text.AlignRight
                                    Layout.preferredWidth: Math.max(64, implicitWidth)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Every other figure, each with its label; the line wraps between items.
    Flow {
        objectName: "detailsLine"
        visible: detailItems.count > 0
        Layout.fillWidth: true
        spacing: 22
        Repeater {
            id: detailItems
            model: root.s && root.m ? root.m.details : []
            delegate: Row {
                id: detailItem
                required property var modelData
                objectName: "detailItem"
                spacing: 6
                Label {
                    text: detailItem.modelData.label
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                    font.pointSize: ThemeColors.fontCaption
                }
                Label {
                    text: detailItem.modelData.value
                    textFormat: Text.PlainText
                    color: ThemeColors.ink
                    font.pointSize: ThemeColors.fontCaption
                    font.weight: Font.Medium
                }
            }
        }
    }

    // The figures scroll in the body; the answers stay pinned below them.
    footer: [
        GridLayout {
            id: answers
            readonly property bool oneRow: root.width - 64 >= (feedback.visible ? feedback.implicitWidth + 10 : 0)
                                                              + buttons.implicitWidth + 20
            Layout.fillWidth: true
            columns: oneRow ? 3 : 1
            columnSpacing: 10
            rowSpacing: 8

            RowLayout {
                id: feedback
                objectName: "feedbackRow"
                visible: root.m ? root.m.showFeedback : false
                spacing: 14
                Label { text: qsTr("Rate this ride"); color: ThemeColors.mutedText; font.pointSize: ThemeColors.fontBody }
                Row {
                    spacing: 2
                    Repeater {
                        model: 5
                        delegate: Item {
                            id: star
                            required property int index
                            readonly property bool filled: root.m ? root.m.rating >= star.index + 1 : false
                            objectName: "star" + (star.index + 1)
                            // A cell a little larger than its glyph, which grows with the font.
                            width: Math.max(30, starGlyph.implicitHeight + 4)
                            height: width
                            Text {
                                id: starGlyph
                                anchors.centerIn: parent
                                text: star.filled ? "\u2605" : "\u2606"
                                color: star.filled ? root.goldText : ThemeColors.faintText
                                font.pointSize: ThemeColors.fontDisplaySmall
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: if (root.m) root.m.rating = star.index + 1
                            }
                        }
                    }
                }
                Item {
                    id: favoriteToggle
                    objectName: "favoriteToggle"
                    readonly property bool on: root.m ? root.m.favorite : false
                    implicitWidth: heartRow.implicitWidth + 12
                    implicitHeight: Math.max(30, heartRow.implicitHeight)
                    Row {
                        id: heartRow
                        anchors.left: parent.left
                        anchors.leftMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Label {
                            text: favoriteToggle.on ? "\u2665" : "\u2661"
                            color: favoriteToggle.on ? root.goldText : ThemeColors.mutedText
                            font.pointSize: ThemeColors.fontHeadlineLarge
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: favoriteToggle.on ? qsTr("In your favourites") : qsTr("Add to favourites")
                            color: ThemeColors.mutedText
                            font.pointSize: ThemeColors.fontBody
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (root.m) root.m.favorite = !root.m.favorite
                    }
                }
            }

            Item { visible: answers.oneRow; Layout.fillWidth: true }

            RowLayout {
                id: buttons
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                spacing: 10
                SettingsButton {
                    id: continueButton
                    objectName: "continueRide"
                    visible: root.m ? root.m.showCancel : false
                    text: qsTr("Cancel")
                    onClicked: if (root.m) root.m.requestContinue()
                }
                SettingsButton {
                    id: discardButton
                    objectName: "discardRide"
                    text: qsTr("Discard")
                    onClicked: if (root.m) root.m.requestDiscard()
                }
                SettingsButton {
                    id: coolDownButton
                    objectName: "skipToCoolDown"
                    visible: root.m ? root.m.showCoolDown : false
                    text: qsTr("Cool down")
                    onClicked: if (root.m) root.m.requestCoolDown()
                }
                SettingsButton {
                    id: saveButton
                    objectName: "saveRide"
                    visible: root.m ? root.m.canSave : true
                    accent: true
                    focus: true
                    text: qsTr("Save ride")
                    onClicked: root.saveOnce()
                }
            }
        },
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 14
            spacing: 16
            Label {
                objectName: "savePath"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: root.m ? root.m.savePath : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: ThemeColors.faintText
                font.pointSize: ThemeColors.fontFootnote
            }
            Label {
                objectName: "keyHint"
                // What Return does follows the focus: Save's hint, or the tabbed-to button's.
                readonly property SettingsButton other: root.focusedButton !== saveButton ? root.focusedButton : null
                readonly property bool escCancels: root.m ? root.m.showCancel : false
                text: other ? (escCancels ? qsTr("Enter: %1 · S to save · Esc to cancel").arg(other.text)
                                          : qsTr("Enter: %1 · S to save").arg(other.text))
                            : escCancels ? qsTr("Enter or S to save · Esc to cancel") : qsTr("Enter or S to save")
                color: ThemeColors.faintText
                font.pointSize: ThemeColors.fontFootnote
            }
        }
    ]
}

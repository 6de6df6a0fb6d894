import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The end of a ride: what the dialog asks, the ride's figures, its best
// efforts and time in power zones, and what becomes of the ride.
DialogSheet {
    id: root

    // The dialog's back-end, from the window that shows it.
    required property var ert
    readonly property var m: ert
    readonly property var s: m ? m.summary : null
    readonly property color textColor: pal.windowText
    readonly property color text2: ThemeColors.mutedText
    readonly property color text3: ThemeColors.faintText
    readonly property color line: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.10)
    readonly property color card: Qt.rgba(textColor.r, textColor.g, textColor.b, dark ? 0.04 : 0.035)
    readonly property bool dark: pal.window.hslLightness < 0.5
    readonly property color goldText: dark ? "#ffe08a" : "#8a6400"
    readonly property bool wide: width >= 1000
    // The first save key asks for the save; later ones, however fast, do not.
    property bool keySaveSent: false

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
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_S) {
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
        property real valueSize: 26
        spacing: 2
        Label {
            objectName: "bigNumberLabel"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: bigNumber.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: root.text2
            font.pointSize: 9.5
        }
        Row {
            spacing: 4
            Label {
                id: numberText
                objectName: "bigNumberValue"
                text: bigNumber.number
                textFormat: Text.PlainText
                color: root.textColor
                font.pointSize: bigNumber.valueSize
                font.weight: Font.Light
            }
            Label {
                objectName: "bigNumberUnit"
                visible: bigNumber.unit !== ""
                anchors.baseline: numberText.baseline
                text: bigNumber.unit
                textFormat: Text.PlainText
                color: root.text2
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
            color: root.text3
            font.pointSize: 9
        }
    }

    component CardTitle: Label {
        color: root.text2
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
                color: root.text2
                font.pointSize: 10
            }
            Label {
                objectName: "rideName"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.m ? root.m.rideName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: root.textColor
                font.pointSize: 22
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
                                                                                       : root.textColor
                readonly property color ink: root.s && root.s.ringsColor !== "" ? ThemeColors.inkOn(parent.color, given)
                                                                                : given
                anchors.centerIn: parent
                spacing: 8
                Label {
                    id: ringsFigure
                    text: root.s ? root.s.ringsText : ""
                    color: rings.ink
                    font.pointSize: 15
                    font.bold: true
                }
                Label {
                    anchors.baseline: ringsFigure.baseline
                    text: qsTr("Rings · %1").arg(root.s ? root.s.ringsTierText : "")
                    color: rings.ink
                    font.pointSize: 9.5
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
        color: Qt.rgba(0.96, 0.77, 0.26, 0.10)
        border.width: 1
        border.color: Qt.rgba(0.96, 0.77, 0.26, 0.40)
        RowLayout {
            id: bestRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Label { text: "\u2605"; color: root.goldText; font.pointSize: 16 }
            Label {
                text: qsTr("New personal best")
                color: root.goldText
                font.pointSize: 11
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                elide: Text.ElideRight
                text: root.m ? [root.m.positionText, root.m.gapText].filter(t => t !== "").join("  ·  ") : ""
                color: root.text2
                font.pointSize: 10.5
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
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.line }
        GridLayout {
            id: tiles
            readonly property int count: root.m ? root.m.bigNumbers.length : 0
            Layout.fillWidth: true
            columns: Math.max(1, root.wide ? count : Math.min(3, count))
            columnSpacing: 0
            rowSpacing: 14
            Repeater {
                model: root.m ? root.m.bigNumbers : []
                delegate: Item {
                    id: tile
                    required property var modelData
                    required property int index
                    readonly property bool firstOfRow: index % tiles.columns === 0
                    objectName: "bigNumber"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 0
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: stat.implicitHeight
                    Rectangle {
                        visible: !tile.firstOfRow
                        width: 1
                        height: parent.height
                        color: root.line
                    }
                    BigNumber {
                        id: stat
                        x: tile.firstOfRow ? 0 : 20
                        width: Math.max(0, parent.width - x)
                        label: tile.modelData.label
                        number: tile.modelData.number
                        unit: tile.modelData.unit
                        subLine: tile.modelData.subLine
                        valueSize: 27
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: root.line }
    }

    // When the figures cover less than the saved file holds.
    Label {
        objectName: "summaryNote"
        Layout.fillWidth: true
        visible: text !== ""
        text: root.m ? root.m.summaryNote : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: root.text3
        font.pointSize: 9.5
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
            visible: (root.m ? root.m.rlv.valid : false) || (root.s ? root.s.hasPeakPower : false)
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
                    visible: root.m ? root.m.rlv.valid : false
                    Layout.fillWidth: true
                    Layout.preferredHeight: 150
                    rlv: root.m ? root.m.rlv : null
                    showMarkers: true
                    transparentBackground: true
                    themeColor: pal.window
                    // A quiet tone of the window under the labels, which are
                    // drawn in the text colour: they keep 4.5:1 on it.
                    profileColor: Qt.tint(pal.window, Qt.rgba(root.textColor.r, root.textColor.g,
                                                              root.textColor.b, 0.16))
                    highlightStartDistance: root.m ? root.m.courseStartDistance : -1
                    highlightEndDistance: root.m ? root.m.courseEndDistance : -1
                    highlightColor: root.dark ? "#3a4560" : "#c8d3e6"
                }
                RowLayout {
                    visible: root.s ? root.s.hasPeakPower : false
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 10
                    Repeater {
                        model: root.m ? root.m.bestEfforts : []
                        delegate: Rectangle {
                            id: bestTile
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.minimumWidth: 0
                            implicitHeight: bestNumber.implicitHeight + 18
                            radius: 10
                            color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.05)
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
                                valueSize: 17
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
                    Repeater {
                        model: root.s ? root.s.powerZones : []
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 8
                            Label {
                                text: modelData.label
                                color: root.text2
                                font.pointSize: 9.5
                                Layout.preferredWidth: 26
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                height: 9
                                radius: 4.5
                                color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.07)
                                Rectangle {
                                    visible: modelData.fraction > 0
                                    width: parent.width * Math.max(0, modelData.fraction)
                                    height: parent.height
                                    radius: 4.5
                                    color: modelData.color
                                }
                            }
                            Label {
                                text: modelData.timeText
                                color: root.textColor
                                font.pointSize: 9.5
                                horizontalAlignment: Text.AlignRight
                                Layout.preferredWidth: 56
                            }
                            Label {
                                text: modelData.percentText
                                color: root.text3
                                font.pointSize: 9.5
                                horizontalAlignment: Text.AlignRight
                                Layout.preferredWidth: 38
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
                            color: root.text3
                            font.pointSize: 9.5
                        }
                    }
                    Label {
                        visible: text !== ""
                        text: root.m ? root.m.gapText : ""
                        color: root.text2
                        font.pointSize: 9.5
                    }
                    Repeater {
                        model: root.m && root.m.hasStandingsList ? root.m.standings : []
                        delegate: RowLayout {
                            required property var modelData
                            readonly property color rowColor: modelData.isMe ? root.goldText : root.textColor
                            Layout.fillWidth: true
                            Layout.preferredHeight: 28
                            spacing: 10
                            Label {
                                text: modelData.rank
                                color: modelData.isMe ? root.goldText : root.text3
                                font.pointSize: 10
                                Layout.preferredWidth: 28
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: rowColor
                                font.pointSize: 10
                                font.weight: modelData.isMe ? Font.DemiBold : Font.Normal
                            }
                            Label {
                                text: modelData.timeText
                                color: rowColor
                                font.pointSize: 10
                            }
                            Label {
                                text: modelData.gapText
                                color: root.text3
                                font.pointSize: 9.5
                                horizontalAlignment: Text.AlignRight
                                Layout.preferredWidth: 64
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
                    color: root.text2
                    font.pointSize: 9.5
                }
                Label {
                    text: detailItem.modelData.value
                    textFormat: Text.PlainText
                    color: root.textColor
                    font.pointSize: 9.5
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
                Label { text: qsTr("Rate this ride"); color: root.text2; font.pointSize: 10 }
                Row {
                    spacing: 2
                    Repeater {
                        model: 5
                        delegate: Item {
                            required property int index
                            readonly property bool filled: root.m ? root.m.rating >= index + 1 : false
                            objectName: "star" + (index + 1)
                            width: 30
                            height: 30
                            Text {
                                anchors.centerIn: parent
                                text: parent.filled ? "\u2605" : "\u2606"
                                color: parent.filled ? root.goldText : root.text3
                                font.pointSize: 18
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: if (root.m) root.m.rating = index + 1
                            }
                        }
                    }
                }
                Item {
                    objectName: "favoriteToggle"
                    readonly property bool on: root.m ? root.m.favorite : false
                    implicitWidth: heartRow.implicitWidth + 12
                    implicitHeight: 30
                    Row {
                        id: heartRow
                        anchors.left: parent.left
                        anchors.leftMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Label {
                            text: parent.parent.on ? "\u2665" : "\u2661"
                            color: parent.parent.on ? root.goldText : root.text2
                            font.pointSize: 14
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.parent.on ? qsTr("In your favourites") : qsTr("Add to favourites")
                            color: root.text2
                            font.pointSize: 10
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
                    objectName: "continueRide"
                    visible: root.m ? root.m.showCancel : false
                    text: qsTr("Cancel")
                    onClicked: if (root.m) root.m.requestContinue()
                }
                SettingsButton {
                    objectName: "discardRide"
                    text: qsTr("Discard")
                    onClicked: if (root.m) root.m.requestDiscard()
                }
                SettingsButton {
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
                color: root.text3
                font.pointSize: 8.5
            }
            Label {
                objectName: "keyHint"
                text: root.m && root.m.showCancel ? qsTr("Enter or S to save · Esc to cancel")
                                                  : qsTr("Enter or S to save")
                color: root.text3
                font.pointSize: 8.5
            }
        }
    ]
}

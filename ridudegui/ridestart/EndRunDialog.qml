import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The end of a ride: what the dialog asks, the ride's figures, its best
// efforts and time in power zones, and what becomes of the ride.
DialogSheet {
    id: root

    readonly property var m: typeof ert !== "undefined" ? ert : null
    readonly property var s: m ? m.summary : null
    readonly property color textColor: pal.windowText
    readonly property color text2: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.66)
    readonly property color text3: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.45)
    readonly property color line: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.10)
    readonly property color card: Qt.rgba(textColor.r, textColor.g, textColor.b, dark ? 0.04 : 0.035)
    readonly property bool dark: pal.window.hslLightness < 0.5
    readonly property color gold: "#f5c542"
    readonly property color goldText: dark ? "#ffe08a" : "#8a6400"
    readonly property bool wide: width >= 1000
    // The first save key asks for the save; later ones, however fast, do not.
    property bool keySaveSent: false

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 1180
    height: 860
    bodySpacing: 14
    footerGap: 14
    // The save button holds the focus, so that the keys reach the handler below.
    Component.onCompleted: saveButton.forceActiveFocus()

    Keys.onPressed: (event) => {
        if (!m || event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_S) {
            console.info("EndRunDialog: save key", event.key, keySaveSent ? "(save already sent)" : "-> save")
            if (!keySaveSent) {
                keySaveSent = true
                m.requestSave()
            }
            event.accepted = true
        } else if (event.key === Qt.Key_Escape && m.showCancel) {
            m.requestContinue()
            event.accepted = true
        }
    }

    // "5s" reads "5 s", "20m" reads "20 min"; any other label stays as it is.
    function spelledOut(label) {
        const seconds = /^(.*\d)s$/.exec(label)
        if (seconds)
            return seconds[1] + " s"
        const minutes = /^(.*\d)m$/.exec(label)
        return minutes ? minutes[1] + " min" : label
    }

    // A value text split into its number and its unit.
    component BigNumber: ColumnLayout {
        property string label
        property string value
        property real valueSize: 22
        readonly property int cut: value.lastIndexOf(" ")
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: parent.label
            elide: Text.ElideRight
            color: root.text2
        }
        Row {
            spacing: 4
            Label {
                id: number
                text: cut > 0 ? value.substring(0, cut).trim() : value.trim()
                textFormat: Text.PlainText
                color: root.textColor
                font.pointSize: valueSize
                font.weight: Font.DemiBold
            }
            Label {
                anchors.baseline: number.baseline
                text: cut > 0 ? value.substring(cut + 1) : ""
                color: root.text3
                font.pointSize: Math.max(8, valueSize / 2)
            }
        }
    }

    component CardTitle: Label {
        color: root.text2
        font.family: "Inter"
        font.weight: Font.DemiBold
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            text: root.m ? root.m.title : ""
            color: root.text2
            font.family: "Inter"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: root.m ? root.m.rideName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: root.textColor
                font.family: "Inter"
                font.pointSize: 18
                font.bold: true
            }
            Rectangle {
                objectName: "ringsChip"
                visible: root.s ? root.s.hasRings : false
                radius: height / 2
                implicitHeight: rings.implicitHeight + 8
                implicitWidth: rings.implicitWidth + 20
                color: root.s && root.s.ringsColor !== "" ? root.s.ringsColor : "transparent"
                Label {
                    id: rings
                    anchors.centerIn: parent
                    text: root.s ? root.s.ringsText + "  " + root.s.ringsTierText : ""
                    color: root.s && root.s.ringsTextColor !== "" ? root.s.ringsTextColor : root.textColor
                    font.family: "Inter"
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    Rectangle { Layout.fillWidth: true; height: 1; color: root.line }

    Rectangle {
        objectName: "personalBest"
        visible: root.m ? root.m.hasLeaderboard && root.m.isPersonalBest : false
        Layout.fillWidth: true
        implicitHeight: bestRow.implicitHeight + 20
        radius: 10
        color: Qt.rgba(0.96, 0.77, 0.26, 0.10)
        border.width: 1
        border.color: Qt.rgba(0.96, 0.77, 0.26, 0.40)
        RowLayout {
            id: bestRow
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
            Label { text: "\u2605"; color: root.gold; font.pointSize: 16 }
            Label {
                text: qsTr("New personal best")
                color: root.goldText
                font.pointSize: 12
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: root.m ? [root.m.positionText, root.m.gapText].filter(t => t !== "").join(" · ") : ""
                color: root.text2
            }
        }
    }

    Flow {
        visible: root.s !== null
        Layout.fillWidth: true
        spacing: 36
        BigNumber { label: qsTr("Time"); value: root.s ? root.s.durationText : "" }
        BigNumber { label: qsTr("Distance"); value: root.s ? root.s.distanceText : "" }
        BigNumber { label: qsTr("Avg speed"); value: root.s ? root.s.avgSpeedText : "" }
        BigNumber {
            visible: root.s ? root.s.hasPower : false
            label: qsTr("Avg power")
            value: root.s ? root.s.avgPowerText : ""
        }
        BigNumber {
            visible: root.s ? root.s.hasHeartRate : false
            label: qsTr("Avg heart rate")
            value: root.s ? root.s.avgHeartRateText : ""
        }
    }

    Label {
        Layout.fillWidth: true
        visible: text !== ""
        text: {
            if (!root.s)
                return ""
            const parts = [qsTr("Max speed %1").arg(root.s.maxSpeedText.trim()),
                           qsTr("Climb %1").arg(root.s.elevationGainText),
                           qsTr("Descent %1").arg(root.s.elevationLossText)]
            if (root.s.hasPower)
                parts.push(qsTr("Max power %1").arg(root.s.maxPowerText))
            if (root.s.avgWkgText !== "")
                parts.push(root.s.avgWkgText)
            if (root.s.percentFtpText !== "")
                parts.push(qsTr("%1 of FTP").arg(root.s.percentFtpText))
            if (root.s.hasTrainingLoad)
                parts.push(qsTr("NP %1").arg(root.s.normalizedPowerText), qsTr("IF %1").arg(root.s.intensityFactorText),
                           qsTr("TSS %1").arg(root.s.tssText))
            if (root.s.hasCadence)
                parts.push(qsTr("Cadence %1").arg(root.s.avgCadenceText))
            if (root.s.hasBalance)
                parts.push(qsTr("Balance %1").arg(root.s.avgBalanceText))
            parts.push(root.s.workText, root.s.caloriesText)
            // The line wraps between its figures, never inside one ("645 kJ").
            return parts.map(part => part.replace(/ /g, "\u00a0")).join("  ·  ")
        }
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: root.text2
        font.family: "Inter"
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
                        model: root.s ? root.s.peakPowers : []
                        delegate: Rectangle {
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
                                label: qsTr("Best %1").arg(root.spelledOut(modelData.label))
                                value: modelData.valueText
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
                                color: parent.filled ? root.gold : root.text3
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
                            color: parent.parent.on ? "#FFC107" : root.text2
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
                    onClicked: if (root.m) root.m.requestSave()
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

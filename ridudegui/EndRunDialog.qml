import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The end of a ride: what the dialog asks, the ride's figures, its best
// efforts and time in power zones, and what becomes of the ride.
Rectangle {
    id: root

    readonly property var m: typeof ert !== "undefined" ? ert : null
    readonly property var s: m ? m.summary : null
    readonly property color textColor: pal.windowText
    readonly property color text2: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.66)
    readonly property color text3: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.45)
    readonly property color line: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.10)
    readonly property color card: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.04)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 900
    height: 640
    color: pal.window
    focus: true

    Keys.onReturnPressed: if (m) m.save()
    Keys.onEnterPressed: if (m) m.save()
    Keys.onEscapePressed: if (m && m.showCancel) m.continueRide()

    // A value text split into its number and its unit.
    component BigNumber: ColumnLayout {
        property string label
        property string value
        readonly property int cut: value.lastIndexOf(" ")
        spacing: 2
        Label { text: parent.label; color: root.text2; font.family: "Inter" }
        Row {
            spacing: 4
            Label {
                text: cut > 0 ? value.substring(0, cut).trim() : value.trim()
                textFormat: Text.PlainText
                color: root.textColor
                font.family: "Inter"
                font.pointSize: 22
                font.weight: Font.DemiBold
            }
            Label {
                anchors.baseline: parent.children[0].baseline
                text: cut > 0 ? value.substring(cut + 1) : ""
                color: root.text3
                font.family: "Inter"
                font.pointSize: 11
            }
        }
    }

    component CardTitle: Label {
        color: root.text2
        font.family: "Inter"
        font.weight: Font.DemiBold
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 14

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

        Flow {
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
                return parts.join("  ·  ")
            }
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: root.text2
            font.family: "Inter"
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                radius: 12
                color: root.card
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 8
                    CardTitle { text: qsTr("Best efforts") }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: root.s ? root.s.peakPowers : []
                            delegate: Rectangle {
                                required property var modelData
                                radius: 8
                                width: 92
                                height: 54
                                color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.05)
                                Column {
                                    anchors.centerIn: parent
                                    Label { text: modelData.label; color: root.text3; font.family: "Inter" }
                                    Label {
                                        text: modelData.valueText
                                        color: root.textColor
                                        font.family: "Inter"
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }
                    }
                    Label {
                        visible: root.s ? !root.s.hasPeakPower : true
                        text: qsTr("No power was recorded.")
                        color: root.text3
                        font.family: "Inter"
                    }
                    Item { Layout.fillHeight: true }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                radius: 12
                color: root.card
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 6
                    CardTitle { text: qsTr("Time in power zones") }
                    Repeater {
                        model: root.s ? root.s.powerZones : []
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 8
                            Label { text: modelData.label; color: root.text2; font.family: "Inter"; Layout.preferredWidth: 26 }
                            Rectangle {
                                Layout.fillWidth: true
                                height: 10
                                radius: 5
                                color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.07)
                                Rectangle {
                                    width: parent.width * modelData.fraction
                                    height: parent.height
                                    radius: 5
                                    color: modelData.color
                                }
                            }
                            Label {
                                text: modelData.timeText
                                color: root.textColor
                                font.family: "Inter"
                                horizontalAlignment: Text.AlignRight
                                Layout.preferredWidth: 56
                            }
                            Label {
                                text: modelData.percentText
                                color: root.text3
                                font.family: "Inter"
                                horizontalAlignment: Text.AlignRight
                                Layout.preferredWidth: 40
                            }
                        }
                    }
                    Label {
                        visible: root.s ? !root.s.hasPowerZones : true
                        text: qsTr("No time in power zones.")
                        color: root.text3
                        font.family: "Inter"
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SettingsButton {
                objectName: "continueRide"
                visible: root.m ? root.m.showCancel : true
                text: qsTr("Cancel")
                onClicked: if (root.m) root.m.continueRide()
            }
            SettingsButton {
                objectName: "discardRide"
                text: qsTr("Discard")
                onClicked: if (root.m) root.m.discard()
            }
            SettingsButton {
                objectName: "skipToCoolDown"
                visible: root.m ? root.m.canSkipToCoolDown : false
                text: qsTr("Cool down")
                onClicked: if (root.m) root.m.skipToCoolDown()
            }
            Item { Layout.fillWidth: true }
            SettingsButton {
                objectName: "saveRide"
                accent: true
                text: qsTr("Save ride")
                onClicked: if (root.m) root.m.save()
            }
        }
    }
}

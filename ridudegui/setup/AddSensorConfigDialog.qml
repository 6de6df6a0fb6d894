import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

DialogSheet {
    id: root

    // The configuration's back-end and the heading, from the dialog's host.
    required property AddSensorConfigDialogBackend addSensorConfig
    required property string addSensorConfigTitle
    readonly property AddSensorConfigDialogBackend m: addSensorConfig
    readonly property string title: addSensorConfigTitle
    readonly property string suggestion: root.m.trainerSuggestionName
    readonly property string overwrite: root.m.overwriteName
    readonly property string blockedReason: root.m.saveBlockedReason !== ""
                                            ? root.m.saveBlockedReason : qsTr("Set a name for the configuration")

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    focus: true
    firstStop: nameField

    implicitWidth: 600

    Keys.onEscapePressed: {
        if (root.overwrite !== "")
            root.m.cancelOverwrite()
        else
            root.m.cancelDialog()
    }

    component SensorPick: RowLayout {
        id: pick
        property string label: ""
        property var options: []
        property int index: 0
        signal picked(int index)

        Layout.fillWidth: true
        spacing: 16
        Label {
            Layout.preferredWidth: 150
            text: pick.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: pal.windowText
        }
        PrefComboBox {
            Layout.fillWidth: true
            model: pick.options
            currentIndex: pick.index
            onActivated: pick.picked(currentIndex)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Label {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: pal.windowText
            font.pointSize: ThemeColors.fontTitle
            font.weight: Font.DemiBold
        }
        RowLayout {
            visible: root.m.antUsbStickVisible
            Layout.fillWidth: true
            spacing: 6
            Label { text: qsTr("ANT+ USB Stick:"); color: ThemeColors.mutedText }
            Label {
                Layout.fillWidth: true
                text: root.m.antUsbStickStatusText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: pal.windowText
                font.weight: Font.Medium
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Label { text: qsTr("Configuration Name:"); color: ThemeColors.mutedText }
        CalmTextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            text: root.m.configurationName
            placeholderText: qsTr("Set a name for the configuration")
            onTextEdited: root.m.configurationName = text
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Sensors")
        content: ColumnLayout {
            spacing: 10
            SensorPick {
                label: qsTr("Smart Trainer")
                options: root.m.smartTrainerOptions
                index: root.m.smartTrainerIndex
                onPicked: (i) => root.m.smartTrainerIndex = i
            }
            SensorPick {
                label: qsTr("Power Meter")
                options: root.m.powerMeterOptions
                index: root.m.powerMeterIndex
                onPicked: (i) => root.m.powerMeterIndex = i
            }
            Rectangle {
                visible: root.suggestion !== ""
                Layout.fillWidth: true
                implicitHeight: suggestionRow.implicitHeight + 20
                radius: 12
                color: ThemeColors.accentNote
                RowLayout {
                    id: suggestionRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 10
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: pal.windowText
                        textFormat: Text.StyledText
                        // The name is the device's own: escaped, so it shows as typed.
                        text: qsTr("<b>%1</b> can also control your resistance. Use it as your Smart Trainer?")
                              .arg(root.suggestion.replace(/&/g, "&amp;").replace(/</g, "&lt;")
                                   .replace(/>/g, "&gt;"))
                    }
                    SettingsButton {
                        text: qsTr("Use as Smart Trainer")
                        onClicked: root.m.useSuggestedTrainer()
                    }
                }
            }
            SensorPick {
                label: qsTr("Cadence Sensor")
                options: root.m.cadenceOptions
                index: root.m.cadenceIndex
                onPicked: (i) => root.m.cadenceIndex = i
            }
            SensorPick {
                label: qsTr("Speed Sensor")
                options: root.m.speedOptions
                index: root.m.speedIndex
                onPicked: (i) => root.m.speedIndex = i
            }
            SensorPick {
                label: qsTr("Heart Rate Sensor")
                options: root.m.heartRateOptions
                index: root.m.heartRateIndex
                onPicked: (i) => root.m.heartRateIndex = i
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Simulation Mode")
        content: ColumnLayout {
            spacing: 8
            ButtonGroup { id: modes; exclusive: true }

            PrefRadioButton {
                text: qsTr("Direct Power")
                ButtonGroup.group: modes
                enabled: root.m.directPowerEnabled
                checked: root.m.simulationMode === "direct"
                onToggled: if (checked) root.m.simulationMode = "direct"
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                PrefRadioButton {
                    id: virtualRadio
                    text: qsTr("Virtual Power")
                    ButtonGroup.group: modes
                    enabled: root.m.virtualPowerEnabled
                    checked: root.m.simulationMode === "virtual"
                    onToggled: if (checked) root.m.simulationMode = "virtual"
                    HoverHandler { id: virtualHover; enabled: true }
                    ToolTip.visible: virtualHover.hovered && root.m.virtualPowerTooltip !== ""
                    ToolTip.delay: 500
                    ToolTip.text: root.m.virtualPowerTooltip
                }
                PrefComboBox {
                    Layout.fillWidth: true
                    Layout.leftMargin: 30
                    model: root.m.virtualPowerOptions
                    currentIndex: root.m.virtualPowerIndex
                    enabled: virtualRadio.checked
                    onActivated: root.m.virtualPowerIndex = currentIndex
                }
                ColumnLayout {
                    visible: root.m.wheelControlsVisible
                    Layout.fillWidth: true
                    Layout.leftMargin: 30
                    spacing: 8
                    SettingsSwitch {
                        text: qsTr("Override wheel size")
                        checked: root.m.wheelOverride
                        enabled: root.m.wheelOverrideEnabled
                        onToggled: root.m.wheelOverride = checked
                    }
                    RowLayout {
                        visible: !root.m.wheelOverride
                        Layout.fillWidth: true
                        spacing: 10
                        Label { text: qsTr("Tyre:"); color: ThemeColors.mutedText }
                        PrefComboBox {
                            Layout.fillWidth: true
                            model: root.m.wheelCircumferenceOptions
                            currentIndex: root.m.wheelCircumferenceIndex
                            onActivated: root.m.wheelCircumferenceIndex = currentIndex
                        }
                    }
                    RowLayout {
                        visible: root.m.wheelOverride
                        Layout.fillWidth: true
                        spacing: 10
                        Label { text: qsTr("Custom circumference (mm):"); color: ThemeColors.mutedText }
                        CalmSpinBox {
                            Layout.preferredWidth: 180
                            from: 1000
                            to: 3000
                            stepSize: 1
                            editable: true
                            value: root.m.customWheelSize
                            textFromValue: (v) => String(v)
                            unit: "mm"
                            onValueModified: root.m.customWheelSize = value
                        }
                    }
                }
            }

            RowLayout {
                visible: root.m.fixedPowerVisible
                spacing: 12
                PrefRadioButton {
                    id: fixedRadio
                    text: qsTr("Fixed Power")
                    ButtonGroup.group: modes
                    checked: root.m.simulationMode === "fixed"
                    onToggled: if (checked) root.m.simulationMode = "fixed"
                }
                CalmSpinBox {
                    Layout.preferredWidth: 180
                    from: 10
                    to: 1500
                    stepSize: 5
                    editable: true
                    value: root.m.fixedPower
                    enabled: fixedRadio.checked
                    textFromValue: (v) => v + " W"
                    onValueModified: root.m.fixedPower = value
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    footer: ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        // Saving under a name another configuration has asks before that
        // one is replaced: above the buttons, in the footer, so that the
        // body ends above it rather than running on under it.
        Rectangle {
            id: overwriteNote
            objectName: "overwriteNote"
            visible: root.overwrite !== ""
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            implicitHeight: overwriteColumn.implicitHeight + 24
            radius: 12
            color: pal.window
            border.width: 1
            border.color: ThemeColors.accentBorder
            ColumnLayout {
                id: overwriteColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    color: pal.windowText
                    text: qsTr("A configuration named \u201c%1\u201d exists already. Replace it?").arg(root.overwrite)
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    SettingsButton { text: qsTr("Keep Both"); onClicked: root.m.cancelOverwrite() }
                    SettingsButton { text: qsTr("Replace"); onClicked: root.m.confirmOverwrite() }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            // Why Save cannot be pressed, in sight beside it rather than only on hover.
            Label {
                objectName: "saveBlockedLine"
                Layout.fillWidth: true
                Layout.rightMargin: 8
                visible: !root.m.saveButtonEnabled
                text: root.blockedReason
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignRight
                color: ThemeColors.mutedText
            }
            Item { Layout.fillWidth: true; visible: root.m.saveButtonEnabled }
            SettingsButton {
                text: qsTr("Cancel")
                onClicked: root.m.cancelDialog()
            }
            SettingsButton {
                id: saveButton
                objectName: "saveButton"
                text: qsTr("Save")
                accent: true
                enabled: root.m.saveButtonEnabled && root.overwrite === ""
                onClicked: root.m.saveConfiguration()
                HoverHandler { id: saveHover; enabled: true }
                ToolTip.visible: saveHover.hovered && !root.m.saveButtonEnabled
                ToolTip.delay: 500
                ToolTip.text: root.blockedReason
            }
        }
    }
}

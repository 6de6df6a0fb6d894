import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira
import "NumberEntry.js" as NumberEntry

DialogSheet {
    id: root

    readonly property var m: (typeof addSensorConfig !== "undefined" && addSensorConfig !== null)
                                  ? addSensorConfig : __fallback
    readonly property string title: typeof addSensorConfigTitle !== "undefined"
                                    ? addSensorConfigTitle : "Sensor Configuration"
    readonly property string suggestion: m.trainerSuggestionName !== undefined ? m.trainerSuggestionName : ""
    readonly property string overwrite: m.overwriteName !== undefined ? m.overwriteName : ""
    readonly property string blockedReason: m.saveBlockedReason !== undefined && m.saveBlockedReason !== ""
                                            ? m.saveBlockedReason : qsTr("Set a name for the configuration")

    QtObject {
        id: __fallback
        property string configurationName: ""
        property bool saveButtonEnabled: false
        property bool antUsbStickVisible: true
        property string antUsbStickStatusText: "Searching…"
        property var smartTrainerOptions: ["Searching…"]
        property var powerMeterOptions: ["Searching…"]
        property var cadenceOptions: ["Searching…"]
        property var speedOptions: ["Searching…"]
        property var heartRateOptions: ["Searching…"]
        property int smartTrainerIndex: 0
        property int powerMeterIndex: 0
        property int cadenceIndex: 0
        property int speedIndex: 0
        property int heartRateIndex: 0
        property bool fixedPowerVisible: false
        property string simulationMode: "fixed"
        property bool directPowerEnabled: false
        property bool virtualPowerEnabled: false
        property string virtualPowerTooltip: ""
        property int fixedPower: 100
        property var virtualPowerOptions: ["Generic"]
        property int virtualPowerIndex: 0
        property bool wheelOverride: false
        property var wheelCircumferenceOptions: ["700x23C  2096 mm"]
        property int wheelCircumferenceIndex: 0
        property int customWheelSize: 2096
        property bool wheelControlsVisible: false
        property bool wheelOverrideEnabled: false
        function saveConfiguration() {}
        function cancelDialog() {}
    }

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    focus: true

    implicitWidth: 600

    Keys.onEscapePressed: {
        if (root.overwrite !== "")
            m.cancelOverwrite()
        else
            m.cancelDialog()
    }

    component SensorPick: RowLayout {
        property string label: ""
        property var options: []
        property int index: 0
        signal picked(int index)

        Layout.fillWidth: true
        spacing: 16
        Label {
            Layout.preferredWidth: 150
            text: parent.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: pal.windowText
        }
        PrefComboBox {
            Layout.fillWidth: true
            model: parent.options
            currentIndex: parent.index
            onActivated: parent.picked(currentIndex)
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
            visible: m.antUsbStickVisible
            Layout.fillWidth: true
            spacing: 6
            Label { text: qsTr("ANT+ USB Stick:"); color: ThemeColors.mutedText }
            Label {
                Layout.fillWidth: true
                text: m.antUsbStickStatusText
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
            objectName: "nameField"
            Layout.fillWidth: true
            text: m.configurationName
            placeholderText: qsTr("Set a name for the configuration")
            onTextEdited: m.configurationName = text
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Sensors")
        content: ColumnLayout {
            spacing: 10
            SensorPick {
                label: qsTr("Smart Trainer")
                options: m.smartTrainerOptions
                index: m.smartTrainerIndex
                onPicked: (i) => m.smartTrainerIndex = i
            }
            SensorPick {
                label: qsTr("Power Meter")
                options: m.powerMeterOptions
                index: m.powerMeterIndex
                onPicked: (i) => m.powerMeterIndex = i
            }
            Rectangle {
                visible: root.suggestion !== ""
                Layout.fillWidth: true
                implicitHeight: suggestionRow.implicitHeight + 20
                radius: 12
                color: Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.12)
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
                        onClicked: m.useSuggestedTrainer()
                    }
                }
            }
            SensorPick {
                label: qsTr("Cadence Sensor")
                options: m.cadenceOptions
                index: m.cadenceIndex
                onPicked: (i) => m.cadenceIndex = i
            }
            SensorPick {
                label: qsTr("Speed Sensor")
                options: m.speedOptions
                index: m.speedIndex
                onPicked: (i) => m.speedIndex = i
            }
            SensorPick {
                label: qsTr("Heart Rate Sensor")
                options: m.heartRateOptions
                index: m.heartRateIndex
                onPicked: (i) => m.heartRateIndex = i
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
                enabled: m.directPowerEnabled
                checked: m.simulationMode === "direct"
                onToggled: if (checked) m.simulationMode = "direct"
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                PrefRadioButton {
                    id: virtualRadio
                    text: qsTr("Virtual Power")
                    ButtonGroup.group: modes
                    enabled: m.virtualPowerEnabled
                    checked: m.simulationMode === "virtual"
                    onToggled: if (checked) m.simulationMode = "virtual"
                    HoverHandler { id: virtualHover; enabled: true }
                    ToolTip.visible: virtualHover.hovered && m.virtualPowerTooltip !== ""
                    ToolTip.delay: 500
                    ToolTip.text: m.virtualPowerTooltip
                }
                PrefComboBox {
                    Layout.fillWidth: true
                    Layout.leftMargin: 30
                    model: m.virtualPowerOptions
                    currentIndex: m.virtualPowerIndex
                    enabled: virtualRadio.checked
                    onActivated: m.virtualPowerIndex = currentIndex
                }
                ColumnLayout {
                    visible: m.wheelControlsVisible
                    Layout.fillWidth: true
                    Layout.leftMargin: 30
                    spacing: 8
                    SettingsSwitch {
                        text: qsTr("Override wheel size")
                        checked: m.wheelOverride
                        enabled: m.wheelOverrideEnabled
                        onToggled: m.wheelOverride = checked
                    }
                    RowLayout {
                        visible: !m.wheelOverride
                        Layout.fillWidth: true
                        spacing: 10
                        Label { text: qsTr("Tyre:"); color: ThemeColors.mutedText }
                        PrefComboBox {
                            Layout.fillWidth: true
                            model: m.wheelCircumferenceOptions
                            currentIndex: m.wheelCircumferenceIndex
                            onActivated: m.wheelCircumferenceIndex = currentIndex
                        }
                    }
                    RowLayout {
                        visible: m.wheelOverride
                        Layout.fillWidth: true
                        spacing: 10
                        Label { text: qsTr("Custom circumference (mm):"); color: ThemeColors.mutedText }
                        CalmSpinBox {
                            Layout.preferredWidth: 180
                            from: 1000
                            to: 3000
                            stepSize: 1
                            editable: true
                            value: m.customWheelSize
                            textFromValue: (v) => String(v)
                            onValueModified: m.customWheelSize = value
                        }
                    }
                }
            }

            RowLayout {
                visible: m.fixedPowerVisible
                spacing: 12
                PrefRadioButton {
                    id: fixedRadio
                    text: qsTr("Fixed Power")
                    ButtonGroup.group: modes
                    checked: m.simulationMode === "fixed"
                    onToggled: if (checked) m.simulationMode = "fixed"
                }
                CalmSpinBox {
                    Layout.preferredWidth: 180
                    from: 10
                    to: 1500
                    stepSize: 5
                    editable: true
                    value: m.fixedPower
                    enabled: fixedRadio.checked
                    textFromValue: (v) => v + " W"
                    valueFromText: (t, locale) => NumberEntry.valueOr(t, locale, 10, 1)
                    onValueModified: m.fixedPower = value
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
            border.color: Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.6)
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
                    SettingsButton { text: qsTr("Keep Both"); onClicked: m.cancelOverwrite() }
                    SettingsButton { text: qsTr("Replace"); onClicked: m.confirmOverwrite() }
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
                onClicked: m.cancelDialog()
            }
            SettingsButton {
                id: saveButton
                objectName: "saveButton"
                text: qsTr("Save")
                accent: true
                enabled: m.saveButtonEnabled && root.overwrite === ""
                onClicked: m.saveConfiguration()
                HoverHandler { id: saveHover; enabled: true }
                ToolTip.visible: saveHover.hovered && !m.saveButtonEnabled
                ToolTip.delay: 500
                ToolTip.text: root.blockedReason
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

SettingsPaneFrame {
    id: root
    objectName: "sensorsPane"

    // The back-end the page hands it; none in a test that only lays the page out.
    property SensorsPaneBackend m: null

    component SensorRow: SettingsRow {
        id: sensorRow
        property string value: ""
        Label {
            text: sensorRow.value
            textFormat: Text.PlainText
            color: ThemeColors.mutedText
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideMiddle
            Layout.maximumWidth: 380
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.topMargin: 20
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Sensor configuration")
                PrefComboBox {
                    id: configCombo
                    objectName: "configCombo"
                    readonly property var names: root.m.availableConfigurations ? root.m.availableConfigurations : []
                    Layout.preferredWidth: 300
                    model: names
                    currentIndex: names.length === 0 ? -1 : Math.max(0, names.indexOf(root.m.currentConfigurationName))
                    displayText: names.length === 0 ? qsTr("-- No Configuration Set --") : currentText
                    enabled: names.length > 0
                    onActivated: function (index) {
                        if (index >= 0 && index < names.length)
                            root.m.currentConfigurationName = names[index]
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 14
                Layout.bottomMargin: 2
                spacing: 8
                SettingsButton {
                    objectName: "createConfigurationButton"
                    text: qsTr("Create New Configuration (ANT+ / BLE)…")
                    onClicked: root.m.createConfiguration()
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: qsTr("Opens the sensor pairing dialog. Auto-scans BLE on open and lets you pair both ANT+ and Bluetooth sensors into a single saved profile that your rides will use.")
                }
                SettingsButton {
                    objectName: "editConfigurationButton"
                    text: qsTr("Edit Configuration")
                    enabled: root.m.editDeleteEnabled
                    onClicked: root.m.editConfiguration()
                }
                SettingsButton {
                    objectName: "deleteConfigurationButton"
                    text: qsTr("Delete Configuration")
                    enabled: root.m.editDeleteEnabled
                    onClicked: root.m.deleteConfiguration()
                }
            }
        }
    }

    Rectangle {
        objectName: "staleNotice"
        Layout.fillWidth: true
        visible: root.m.hasStaleSensor
        color: ThemeColors.accentNote
        radius: 14
        Layout.preferredHeight: staleRow.implicitHeight + 28

        RowLayout {
            id: staleRow
            anchors.fill: parent
            anchors.margins: 14
            anchors.leftMargin: 18
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: root.m.staleSensorWarning
                textFormat: Text.PlainText
                color: root.pal.windowText
                wrapMode: Text.WordWrap
            }
            SettingsButton {
                text: qsTr("Remove")
                onClicked: root.m.removeStaleSensor()
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: qsTr("Remove this sensor from the configuration. You can pair it again at any time.")
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Sensors")
        content: ColumnLayout {
            spacing: 0
            SensorRow { label: qsTr("Heart Rate"); value: root.m.heartRateSensorLabel }
            SensorRow { label: qsTr("Cadence"); value: root.m.cadenceSensorLabel }
            SensorRow { label: qsTr("Speed"); value: root.m.speedSensorLabel }
            SensorRow { label: qsTr("Power"); value: root.m.powerSensorLabel }
            SensorRow { label: qsTr("Smart Trainer"); value: root.m.smartTrainerSensorLabel; last: true }
        }
    }

    Label {
        objectName: "simulationBlurb"
        Layout.fillWidth: true
        Layout.topMargin: -14
        Layout.leftMargin: 4
        visible: text !== ""
        text: root.m.simulationSettingLabel
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: root.muted
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        visible: root.m.antChannelGroupVisible
        title: qsTr("ANT+ Channel Group (advanced — only relevant for multi-PC installs)")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Give each computer its own channel group to avoid ANT+ interference.")
                tip: qsTr("Only relevant if you have multiple Velomira installs at the same physical location (e.g. two trainers in the same gym) running on different computers. If you only ride from one PC, leave this on Default.")
                last: true
                PrefComboBox {
                    id: channelCombo
                    objectName: "channelCombo"
                    Layout.preferredWidth: 300
                    model: root.m.antChannelGroupOptions
                    textRole: "displayName"
                    valueRole: "id"
                    currentIndex: count > 0 ? indexOfValue(root.m.antChannelGroup) : -1
                    onActivated: root.m.antChannelGroup = currentValue
                }
            }
        }
    }

    SettingsButton {
        objectName: "bleScanButton"
        Layout.alignment: Qt.AlignLeft
        Layout.bottomMargin: 9
        text: qsTr("Test BLE Scan…")
        onClicked: root.m.runBleScan()
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: qsTr("Diagnostic tool: scans for BLE devices and shows their raw data. To pair sensors for riding, use Create New Configuration (ANT+ / BLE)… above.")
    }
}

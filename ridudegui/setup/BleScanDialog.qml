import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

DialogSheet {
    id: root

    // The scan's back-end, from the dialog's host.
    required property BleScanDialogBackend bleScan
    readonly property BleScanDialogBackend m: bleScan

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    focus: true
    firstStop: modeChoice
    pad: 22
    bodySpacing: 14
    footerGap: 14

    implicitWidth: 620
    implicitHeight: 720

    Keys.onEscapePressed: root.m.cancelDialog()

    component LiveTile: Rectangle {
        id: tile
        property string caption: ""
        property string value: ""
        Layout.fillWidth: true
        Layout.preferredWidth: 100
        implicitHeight: tileText.implicitHeight + 20
        radius: 12
        color: ThemeColors.readoutTile
        ColumnLayout {
            id: tileText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.caption
                elide: Text.ElideRight
                color: ThemeColors.mutedText
                font.pointSize: ThemeColors.fontSmall
            }
            Label {
                Layout.fillWidth: true
                text: tile.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: pal.windowText
                font.weight: Font.Light
                font.pointSize: ThemeColors.fontTitleSmall
            }
        }
    }

    Label {
        Layout.fillWidth: true
        text: qsTr("BLE Sensor Diagnostic")
        elide: Text.ElideRight
        color: pal.windowText
        font.weight: Font.DemiBold
        font.pointSize: ThemeColors.fontTitle
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: warning.implicitHeight + 24
        radius: 12
        color: ThemeColors.warningNote
        Label {
            id: warning
            anchors.fill: parent
            anchors.margins: 12
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            color: pal.windowText
            text: qsTr("⚠ <b>Diagnostic tool.</b> It tests one BLE sensor at a time and <b>doesn't save it</b> for your rides.")
                  + "<br>"
                  + qsTr("To pair sensors for riding, use <b>Save to Sensor Configuration…</b> below, or close this and go to <b>Settings → Sensors → Create New Configuration (ANT+ / BLE)…</b>")
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Label { text: qsTr("Type:"); color: ThemeColors.mutedText }
        PrefComboBox {
            id: modeChoice
            objectName: "modeChoice"
            Layout.preferredWidth: 200
            model: root.m.modeOptions
            currentIndex: root.m.currentMode
            enabled: !root.m.disconnectButtonEnabled
            onActivated: root.m.currentMode = currentIndex
        }
        SettingsButton {
            objectName: "scanButton"
            text: qsTr("Scan")
            enabled: root.m.scanButtonEnabled
            accent: enabled
            onClicked: root.m.startScan()
        }
        SettingsSwitch {
            text: qsTr("Show all devices")
            checked: root.m.showAll
            onToggled: root.m.showAll = checked
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("Off: shows only devices offering the selected Type, so TVs and phones stay hidden. On: shows every BLE device (for debugging).")
        }
        Item { Layout.fillWidth: true }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 180
        radius: 14
        color: ThemeColors.surface
        border.width: deviceList.activeFocus ? 2 : 0
        border.color: pal.highlight
        ListView {
            id: deviceList
            anchors.fill: parent
            anchors.margins: 6
            clip: true
            spacing: 2
            model: root.m.devices
            currentIndex: root.m.currentDeviceIndex
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: deviceRow
                required property var modelData
                required property int index
                readonly property bool current: index === root.m.currentDeviceIndex
                width: deviceList.width
                implicitHeight: 36
                radius: 9
                color: current ? ThemeColors.accentSoft
                     : rowHover.hovered ? ThemeColors.rowHover
                     : "transparent"
                HoverHandler { id: rowHover }
                TapHandler { onTapped: root.m.currentDeviceIndex = deviceRow.index }
                Label {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    verticalAlignment: Text.AlignVCenter
                    // Advertised names come from any nearby device.
                    textFormat: Text.PlainText
                    text: deviceRow.modelData.displayText
                    elide: Text.ElideRight
                    color: pal.windowText
                    font.weight: deviceRow.current ? Font.DemiBold : Font.Normal
                }
            }
        }
        // The box says why it stays empty rather than wait for a scan that cannot run.
        Label {
            objectName: "noAdapterNote"
            visible: !root.m.hasAdapter
            anchors.centerIn: parent
            width: parent.width - 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("No Bluetooth adapter on this computer")
            color: ThemeColors.mutedText
            font.pointSize: ThemeColors.fontCallout
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        SettingsButton {
            text: qsTr("Test Connection")
            enabled: root.m.connectButtonEnabled
            onClicked: root.m.connectToCurrent()
        }
        SettingsButton {
            text: qsTr("End Test")
            enabled: root.m.disconnectButtonEnabled
            onClicked: root.m.disconnectFromCurrent()
        }
        Item { Layout.fillWidth: true }
        SettingsButton {
            objectName: "saveToConfiguration"
            text: qsTr("Save to Sensor Configuration…")
            enabled: root.m.hasAdapter
            onClicked: root.m.saveToConfiguration()
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("Closes this test and opens the sensor pairing dialog, which saves sensors for your rides.")
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Live data")
        content: GridLayout {
            columns: 3
            columnSpacing: 8
            rowSpacing: 8
            LiveTile { caption: qsTr("Heart rate"); value: root.m.bpmValue }
            LiveTile { caption: qsTr("Power (W)"); value: root.m.powerValue }
            LiveTile { caption: qsTr("Cadence"); value: root.m.cadenceValue }
            LiveTile { caption: root.m.speedCaption; value: root.m.speedValue }
            LiveTile { caption: qsTr("Wheel (rpm)"); value: root.m.wheelRpmValue }
            LiveTile { caption: root.m.distanceCaption; value: root.m.distanceValue }
            LiveTile { caption: qsTr("Elapsed (s)"); value: root.m.elapsedValue }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        visible: root.m.ftmsControlVisible
        title: qsTr("Trainer control (FTMS)")
        content: ColumnLayout {
            spacing: 8
            enabled: root.m.ftmsControlEnabled
            SettingsButton {
                Layout.fillWidth: true
                text: qsTr("Request Control")
                onClicked: root.m.requestControl()
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                rowSpacing: 6
                Label {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("ERG mode:")
                    color: ThemeColors.mutedText
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    CalmSpinBox {
                        id: targetPower
                        Layout.preferredWidth: 150
                        from: 0
                        to: 1500
                        value: 150
                        editable: true
                        textFromValue: (v) => v + " W"
                    }
                    SettingsButton {
                        Layout.fillWidth: true
                        text: qsTr("Set Target Power (ERG)")
                        onClicked: root.m.setTargetPower(targetPower.value)
                    }
                }
                Label {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: qsTr("SIM mode:")
                    color: ThemeColors.mutedText
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    CalmSpinBox {
                        id: grade
                        Layout.preferredWidth: 150
                        from: -200
                        to: 250
                        value: 0
                        editable: true
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        textFromValue: (v) => (v / 10).toFixed(1) + " %"
                        stepsPerUnit: 10
                        valueWithoutNumber: 0
                    }
                    SettingsButton {
                        Layout.fillWidth: true
                        text: qsTr("Set Grade (SIM)")
                        onClicked: root.m.setGrade(grade.value / 10.0)
                    }
                }
            }
            SettingsButton {
                Layout.fillWidth: true
                text: qsTr("Stop")
                onClicked: root.m.stopTrainer()
            }
        }
    }

    footer: ColumnLayout {
        Layout.fillWidth: true
        spacing: 14

        // The status line stays in view below the scrolled part: it is where a
        // scan or a test says what went wrong.
        Rectangle {
            id: statusBox
            objectName: "bleStatusLine"
            Layout.fillWidth: true
            implicitHeight: Math.min(status.implicitHeight, status.fontInfo.pixelSize * 4 * 1.3) + 16
            radius: 10
            color: ThemeColors.surface
            clip: true
            // Wrapped at the footer's width rather than at the width the footer's
            // layout gives the box, so that the box's height is known before that layout runs.
            Label {
                id: status
                x: 12
                y: 8
                width: root.footerItem.width - 24
                height: parent.height - 16
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: root.m.statusText
                color: ThemeColors.mutedText
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            SettingsButton {
                text: qsTr("Close")
                onClicked: root.m.cancelDialog()
            }
        }
    }
}

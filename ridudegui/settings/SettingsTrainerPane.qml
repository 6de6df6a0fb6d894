import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

SettingsPaneFrame {
    id: root
    objectName: "trainerPane"

    // The back-end the page hands it; none in a test that only lays the page out.
    property TrainerPaneBackend m: null

    component Explanation: Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 6
        wrapMode: Text.WordWrap
        color: root.muted
    }

    component SliderRow: SettingsRow {
        id: sliderRow
        property real from: 0
        property real to: 100
        property real value: 0
        signal moved(real value)

        PrefSlider {
            Layout.preferredWidth: 240
            from: sliderRow.from
            to: sliderRow.to
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: sliderRow.value
            onMoved: sliderRow.moved(value)
        }
        Label {
            Layout.preferredWidth: 56
            horizontalAlignment: Text.AlignRight
            text: sliderRow.value + " %"
            color: root.pal.windowText
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.topMargin: 20
        title: qsTr("SIM mode settings")
        content: ColumnLayout {
            spacing: 0
            Explanation {
                text: qsTr("These settings change your trainer's resistance in SIM mode, when it simulates the road's climbs and descents. They don't affect your speed.")
            }
            SliderRow {
                objectName: "maxUphillRow"
                label: qsTr("Maximum uphill")
                tip: qsTr("Caps the maximum gradient sent to your smart trainer. Lower this if your trainer stalls or struggles on steep climbs. Range 0–25%; default 25% (no cap).")
                from: 0
                to: 25
                value: root.m.maxUphill
                onMoved: function (value) { root.m.maxUphill = value }
            }
            SliderRow {
                objectName: "maxDownhillRow"
                label: qsTr("Maximum downhill")
                tip: qsTr("Caps the downhill gradient sent to your trainer. At −25% (default) full descent relief is transmitted; slide towards 0% to reduce the resistance drop on downhills. Range −25–0%.")
                from: -25
                to: 0
                value: root.m.maxDownhill
                onMoved: function (value) { root.m.maxDownhill = value }
            }
            SliderRow {
                objectName: "difficultyRow"
                label: qsTr("Trainer difficulty: below 100%, climbs feel easier and descents have more resistance.")
                tip: qsTr("Scales all gradients up or down. At 100% the trainer matches the actual road slope. 50% makes every climb half as steep; 150% adds 50% more resistance. Range 0–150%, default 100%.")
                from: 0
                to: 150
                value: root.m.difficultySetting
                last: true
                onMoved: function (value) { root.m.difficultySetting = value }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("ERG mode settings")
        content: ColumnLayout {
            spacing: 0
            Explanation {
                text: qsTr("Sets your ERG mode target power. Press E during a ride to switch ERG on or off. By default, the target is 80% of your FTP.")
            }
            SettingsRow {
                objectName: "derivedTargetRow"
                label: qsTr("Target power derived from FTP")
                enabled: root.m.derivedErgTargetPowerValid
                opacity: enabled ? 1 : 0.5
                Label {
                    text: root.m.derivedErgTargetPower + " W"
                    font.pointSize: ThemeColors.fontLead
                    font.weight: Font.Light
                    color: root.pal.windowText
                }
            }
            SettingsRow {
                label: qsTr("Override target power  ⓘ")
                tip: qsTr("Starts ERG mode at this power instead of 80% of your FTP.")
                last: true
                CalmSpinBox {
                    objectName: "targetPowerSpin"
                    Layout.preferredWidth: 160
                    from: 10
                    to: 500
                    stepSize: 5
                    editable: true
                    enabled: root.m.useUserSuppliedTargetPower
                    value: root.m.targetPowerShown
                    textFromValue: function (value) { return value + " W" }
                    onValueModified: root.m.userSuppliedTargetPower = value
                }
                SettingsSwitch {
                    objectName: "targetPowerSwitch"
                    checked: root.m.useUserSuppliedTargetPower
                    onToggled: root.m.useUserSuppliedTargetPower = checked
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Tacx Neo Road Feel")
        content: ColumnLayout {
            spacing: 0
            Explanation {
                text: qsTr("Tacx Road Feel recreates the sensation of different road surfaces. It works only with Tacx Neo trainers and bikes.")
            }
            SettingsRow {
                label: qsTr("Enable Tacx Neo Road Feel when available  ⓘ")
                tip: qsTr("When a Tacx Neo trainer is connected, activates road-surface vibration feedback — the motor simulates cobbles, gravel, and tarmac textures. Disable if you find the vibrations distracting.")
                last: true
                SettingsSwitch {
                    objectName: "roadFeelSwitch"
                    checked: root.m.tacxNeoRoadFeelEnabled
                    onToggled: root.m.tacxNeoRoadFeelEnabled = checked
                }
            }
        }
    }

    SettingsGroupBox {
        objectName: "bikeStudioCard"
        Layout.fillWidth: true
        visible: root.m.vazeZuziduVisible
        title: qsTr("Bike Studio")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Show Wattbike Airbrake Indicator")
                tip: qsTr("Shows an airbrake position indicator on screen during rides when a Wattbike trainer is connected, helping you find the right resistance setting.")
                last: true
                SettingsSwitch {
                    checked: root.m.wattbikeAirbrakeIndicator
                    onToggled: root.m.wattbikeAirbrakeIndicator = checked
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.bottomMargin: 9
        title: qsTr("Elevation Correction")
        content: ColumnLayout {
            spacing: 0
            Explanation {
                textFormat: Text.RichText
                text: ThemeColors.links(qsTr("Live at altitude? Set a percentage to add to your power when calculating speed, so it matches sea level. See <a href=\"https://en.wikipedia.org/wiki/Effects_of_high_altitude_on_humans\">Effects of high altitude on humans (Wikipedia contributors)</a>."), ThemeColors.link)
                onLinkActivated: function (link) { ExternalLinks.open(link) }
                HoverHandler { cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
            }
            SettingsRow {
                label: qsTr("Correction:")
                last: true
                CalmSpinBox {
                    objectName: "elevationCorrectionSpin"
                    Layout.preferredWidth: 140
                    from: 0
                    to: 15
                    stepSize: 1
                    editable: true
                    value: root.m.powerForElevationCorrection
                    textFromValue: function (value) { return value + " %" }
                    onValueModified: root.m.powerForElevationCorrection = value
                }
            }
        }
    }
}

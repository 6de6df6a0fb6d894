import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

SettingsPaneFrame {
    id: root
    objectName: "riderProfilePane"

    // The back-end the page hands it; none in a test that only lays the page out.
    property RiderProfilePaneBackend m: null

    // Weights travel as whole tenths of the display unit.
    component WeightRow: SettingsRow {
        id: weightRow
        property real weight: 0
        property real minimum: 0
        property real maximum: 0
        property string boxName: ""
        signal modified(real weight)

        CalmSpinBox {
            id: box
            objectName: weightRow.boxName
            Layout.preferredWidth: 200
            from: Math.round(weightRow.minimum * 10)
            to: Math.round(weightRow.maximum * 10)
            stepSize: 5
            editable: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            value: Math.round(weightRow.weight * 10)
            textFromValue: function (value) { return (value / 10).toFixed(1) + root.m.weightUnitSuffix }
            stepsPerUnit: 10
            onValueModified: weightRow.modified(value / 10)

            Connections {
                target: root.m
                function onUnitChanged() { box.value = Math.round(weightRow.weight * 10) }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.topMargin: 20
        title: qsTr("Weight Settings")
        content: ColumnLayout {
            spacing: 0
            WeightRow {
                objectName: "userWeightRow"
                label: qsTr("Rider Weight")
                boxName: "userWeightSb"
                weight: root.m.userWeight
                minimum: root.m.userWeightMin
                maximum: root.m.userWeightMax
                onModified: function (weight) { root.m.userWeight = weight }
            }
            WeightRow {
                label: qsTr("Road Bike Weight")
                boxName: "roadBikeWeightSb"
                weight: root.m.roadBikeWeight
                minimum: root.m.roadBikeWeightMin
                maximum: root.m.roadBikeWeightMax
                onModified: function (weight) { root.m.roadBikeWeight = weight }
            }
            WeightRow {
                label: qsTr("Gravel Bike Weight")
                boxName: "gravelBikeWeightSb"
                weight: root.m.gravelBikeWeight
                minimum: root.m.gravelBikeWeightMin
                maximum: root.m.gravelBikeWeightMax
                last: !root.m.mountainBikeWeightVisible
                onModified: function (weight) { root.m.gravelBikeWeight = weight }
            }
            WeightRow {
                label: qsTr("Mountain Bike Weight")
                boxName: "mountainBikeWeightSb"
                visible: root.m.mountainBikeWeightVisible
                weight: root.m.mountainBikeWeight
                minimum: root.m.mountainBikeWeightMin
                maximum: root.m.mountainBikeWeightMax
                last: true
                onModified: function (weight) { root.m.mountainBikeWeight = weight }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("FTP Settings")
        content: ColumnLayout {
            spacing: 0
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 6
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                color: ThemeColors.mutedText
                text: qsTr("Your FTP is used to estimate ride times. Velomira works it out from your rides, or you can enter your own <i>Functional Threshold Power</i> below.")
            }
            SettingsRow {
                label: qsTr(" FTP Value derived from previous rides on Velomira")
                enabled: root.m.derivedFtpValid
                opacity: enabled ? 1 : 0.5
                Label {
                    text: root.m.derivedFtp + " W"
                    font.pointSize: ThemeColors.fontLead
                    font.weight: Font.Light
                    color: root.pal.windowText
                }
            }
            SettingsRow {
                label: qsTr("Override FTP Value  ⓘ")
                tip: qsTr("Overrides the FTP (Functional Threshold Power) from your Velomira profile with a custom value. Useful when your most recent test result has not synced yet or you want to target a specific effort level.")
                last: true
                CalmSpinBox {
                    id: customFtpSb
                    objectName: "customFtpSb"
                    Layout.preferredWidth: 160
                    from: 25
                    to: 700
                    stepSize: 10
                    editable: true
                    enabled: root.m.useUserSuppliedFtp
                    value: root.m.userSuppliedFtp
                    textFromValue: function (value) { return value + " W" }
                    onValueModified: ftpWriteDebounce.restart()
                }
                SettingsSwitch {
                    checked: root.m.useUserSuppliedFtp
                    onToggled: root.m.useUserSuppliedFtp = checked
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.bottomMargin: 9
        title: qsTr("Coach Settings")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Slope dependent Coach power")
                tip: qsTr("When greater than 0, the selected power of your coach will adjust based on the current slope. For example, if your coach is set to 100W and the multiplier is 2.5: at a 5% climb the coach power becomes 112.5W (100W + 2.5 × 5%); at a -8% descent it becomes 80W (100W − 2.5 × 8%).")
                description: root.m.pacerSlopeLabel
                last: true
                PrefSlider {
                    Layout.preferredWidth: 260
                    from: 0
                    to: 10
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: root.m.pacerSlopeSliderValue
                    onMoved: root.m.pacerSlopeSliderValue = value
                }
            }
        }
    }

    Timer {
        id: ftpWriteDebounce
        interval: 250
        repeat: false
        onTriggered: root.m.userSuppliedFtp = customFtpSb.value
    }
}

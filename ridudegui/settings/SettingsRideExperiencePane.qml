import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

SettingsPaneFrame {
    id: root
    objectName: "rideExperiencePane"

    // The back-end the page hands it; none in a test that only lays the page out.
    property RideExperiencePaneBackend m: null

    function labelsOf(list) {
        return list ? list.map(function (entry) { return entry.displayName }) : []
    }
    function indexOfId(list, id) {
        if (!list)
            return 0
        for (let i = 0; i < list.length; ++i) {
            if (list[i].id === id)
                return i
        }
        return 0
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.topMargin: 20
        title: qsTr("Display Settings")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Metrics & profile placement")
                tip: qsTr("Whether the metrics panel and elevation profile float over the video, or sit docked below it. Takes effect on your next ride.")
                SettingsSegmented {
                    objectName: "rideControlsPlacementChoice"
                    options: root.labelsOf(root.m.availableRideControlsPlacements)
                    currentIndex: root.indexOfId(root.m.availableRideControlsPlacements, root.m.rideControlsPlacement)
                    onActivated: function (index) { root.m.rideControlsPlacement = root.m.availableRideControlsPlacements[index].id }
                }
            }
            SettingsRow {
                label: qsTr("Metrics & profile theme")
                tip: qsTr("How the metrics panel and elevation profile look: colours, fonts and borders. It doesn't change which metrics are shown or where they sit. Takes effect on your next ride.")
                SettingsSegmented {
                    objectName: "rideHudThemeChoice"
                    options: root.labelsOf(root.m.availableRideHudThemes)
                    currentIndex: root.indexOfId(root.m.availableRideHudThemes, root.m.rideHudTheme)
                    onActivated: function (index) { root.m.rideHudTheme = root.m.availableRideHudThemes[index].id }
                }
            }
            SettingsRow {
                label: qsTr("Metrics layout")
                tip: qsTr("Choose which metrics appear on the in-ride dashboard. Fewer metrics means larger, more legible numbers. Takes effect on your next ride.")
                PrefComboBox {
                    objectName: "metricsPresetChoice"
                    Layout.preferredWidth: 300
                    model: root.m.availableMetricsPresets
                    textRole: "displayName"
                    valueRole: "id"
                    currentIndex: count > 0 ? indexOfValue(root.m.metricsPreset) : -1
                    onActivated: root.m.metricsPreset = currentValue
                }
            }
            SettingsRow {
                label: qsTr("Metrics orientation")
                tip: qsTr("Controls whether the metrics bar is displayed horizontally across the bottom of the screen or vertically along the side.")
                enabled: root.m.rideControlsPlacement === 0
                opacity: enabled ? 1 : 0.5
                SettingsSegmented {
                    objectName: "metricsOrientationChoice"
                    options: root.labelsOf(root.m.availableMetricsOrientations)
                    currentIndex: root.indexOfId(root.m.availableMetricsOrientations, root.m.metricsOrientation)
                    onActivated: function (index) { root.m.metricsOrientation = root.m.availableMetricsOrientations[index].id }
                }
            }
            SettingsRow {
                label: qsTr("Metrics Background opacity")
                tip: qsTr("Controls how transparent the metrics panel background is during a ride — from fully opaque to nearly invisible.")
                PrefComboBox {
                    objectName: "metricsOpacityChoice"
                    Layout.preferredWidth: 300
                    model: root.m.availableMetricsOpacities
                    textRole: "displayName"
                    valueRole: "id"
                    currentIndex: count > 0 ? indexOfValue(root.m.metricsOpacity) : -1
                    onActivated: root.m.metricsOpacity = currentValue
                }
            }
            SettingsRow {
                label: qsTr("Remember ride screen layout")
                tip: qsTr("When enabled, your ride screen layout (panel positions and sizes) is saved at the end of each ride and restored at the start of the next.")
                SettingsSwitch {
                    objectName: "restoreRideViewSwitch"
                    checked: root.m.restoreRideView
                    onToggled: root.m.restoreRideView = checked
                }
            }
            SettingsRow {
                label: qsTr("Altitude")
                tip: qsTr("How altitude is shown during the ride: as absolute elevation above sea level, or as cumulative elevation gained from the start.")
                SettingsSegmented {
                    objectName: "altitudeDisplayChoice"
                    options: root.labelsOf(root.m.availableAltitudeDisplays)
                    currentIndex: root.indexOfId(root.m.availableAltitudeDisplays, root.m.altitudeDisplay)
                    onActivated: function (index) { root.m.altitudeDisplay = root.m.availableAltitudeDisplays[index].id }
                }
            }
            SettingsRow {
                label: qsTr("Power Averaging")
                tip: qsTr("Smooths the power number on screen. 'No Averaging' shows raw values; '3 Seconds' and '10 Seconds' steady it through surges and brief drops.")
                PrefComboBox {
                    objectName: "powerAveragingMsChoice"
                    Layout.preferredWidth: 300
                    model: root.m.availablePowerAveragings
                    textRole: "displayName"
                    valueRole: "id"
                    currentIndex: count > 0 ? indexOfValue(root.m.powerAveragingMs) : -1
                    onActivated: root.m.powerAveragingMs = currentValue
                }
            }
            SettingsRow {
                label: qsTr("Show Points of Interest")
                tip: qsTr("Shows named waypoints (summits, town signs, sprint segments) as markers along the elevation profile during the ride.")
                SettingsSwitch {
                    objectName: "poiEnabledSwitch"
                    checked: root.m.poiEnabled
                    onToggled: root.m.poiEnabled = checked
                }
            }
            SettingsRow {
                label: qsTr("Color Power Values using Zones")
                tip: qsTr("Show power value in display with color of your power zone")
                last: true
                SettingsSwitch {
                    objectName: "powerZoneColorEnabledSwitch"
                    checked: root.m.powerZoneColorEnabled
                    onToggled: root.m.powerZoneColorEnabled = checked
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Video Canvas Options")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Video canvas mode")
                tip: qsTr("Choose whether to fill the screen with video (cropping edges if needed) or show the whole video with letterbox bars.")
                last: true
                SettingsSegmented {
                    objectName: "videoFillScreenChoice"
                    options: [qsTr("Fill Screen"), qsTr("Show whole video")]
                    currentIndex: root.m.videoFillScreen ? 0 : 1
                    onActivated: function (index) { root.m.videoFillScreen = index === 0 }
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Map Options")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Show Course on map")
                tip: qsTr("Draws the full course route as a red line on the in-ride mini-map so you can see the road ahead and how it loops back.")
                SettingsSwitch {
                    objectName: "pathOnMapEnabledSwitch"
                    checked: root.m.pathOnMapEnabled
                    onToggled: root.m.pathOnMapEnabled = checked
                }
            }
            SettingsRow {
                label: qsTr("Map size")
                tip: qsTr("How large the route map is on the ride screen. Larger maps show more of the surroundings. You can also change it during a ride from the right-click menu.")
                last: true
                SettingsSegmented {
                    objectName: "mapSizeChoice"
                    options: root.labelsOf(root.m.availableMapSizes)
                    currentIndex: root.indexOfId(root.m.availableMapSizes, root.m.mapSize)
                    onActivated: function (index) { root.m.mapSize = root.m.availableMapSizes[index].id }
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Ride Options")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Warming up before ride")
                tip: qsTr("Adds a short warm-up phase at the start of each ride — a few minutes at low resistance before the main course begins.")
                SettingsSwitch {
                    objectName: "warmingUpEnabledSwitch"
                    checked: root.m.warmingUpEnabled
                    onToggled: root.m.warmingUpEnabled = checked
                }
            }
            SettingsRow {
                label: qsTr("Include warming up and cooling down\nin TCX and third party uploads")
                tip: qsTr("On: your ride files and uploads include the warm-up and cool-down. Off: only the course itself.")
                SettingsSwitch {
                    objectName: "includeWarmingUpAndCoolingDownInTcxSwitch"
                    checked: root.m.includeWarmingUpAndCoolingDownInTcx
                    onToggled: root.m.includeWarmingUpAndCoolingDownInTcx = checked
                }
            }
            SettingsRow {
                label: qsTr("Ride multiple laps for loop rides")
                tip: qsTr("On: 'Multiple laps' starts switched on in ride setup for loop rides.")
                last: true
                SettingsSwitch {
                    objectName: "rideLapsOnLoopRidesSwitch"
                    checked: root.m.rideLapsOnLoopRides
                    onToggled: root.m.rideLapsOnLoopRides = checked
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.bottomMargin: 9
        title: qsTr("Workout Display")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Play beeps to warn for interval changes")
                tip: qsTr("When enabled, beeps will be sounded when an interval change is coming up")
                SettingsSwitch {
                    objectName: "playBeepsForIntervalChangesSwitch"
                    checked: root.m.playBeepsForIntervalChanges
                    onToggled: root.m.playBeepsForIntervalChanges = checked
                }
            }
            SettingsRow {
                label: qsTr("Show list of upcoming intervals")
                tip: qsTr("When enabled, a list of upcoming intervals is shown in the topleft of the screen")
                last: true
                SettingsSwitch {
                    objectName: "showIntervalListSwitch"
                    checked: root.m.showIntervalList
                    onToggled: root.m.showIntervalList = checked
                }
            }
        }
    }
}

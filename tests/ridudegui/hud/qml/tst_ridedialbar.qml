import QtQuick
import QtTest
import velomira

Item {
    id: top
    width: 2000
    height: 600

    Component { id: metricsComponent; ActivityMetrics {} }
    Component {
        id: barComponent
        RideDialBar {}
    }

    TestCase {
        name: "MetricsPresets"

        function test_sets_data() {
            return [
                { tag: "route has no hr", id: "route", cell: "hr", has: false },
                { tag: "training has balance", id: "training", cell: "balance", has: true },
                { tag: "full has no balance", id: "full", cell: "balance", has: false },
                { tag: "no workout cell", id: "full", cell: "workoutTargets", has: false },
                { tag: "unknown id is full", id: "nonsense", cell: "slope", has: true },
                { tag: "empty id is full", id: "", cell: "distance", has: true },
                { tag: "letter case counts", id: "ROUTE", cell: "hr", has: true },
            ]
        }
        function test_sets(data) {
            compare(MetricsPresets.has(data.id, data.cell), data.has)
        }
        function test_essentialsListing() {
            compare(MetricsPresets.setFor("essentials"), ["time", "hr", "power", "speed"])
            compare(MetricsPresets.setFor("constructor"), MetricsPresets.setFor("full"))
        }
    }

    TestCase {
        name: "RideDialBar"
        when: windowShown

        // The ride's objects are made as the bar's children so that they go with it.
        function makeBar(preset) {
            const bar = createTemporaryObject(barComponent, top, { width: 2000 })
            verify(bar)
            bar.activityMetrics = metricsComponent.createObject(bar)
            testSettings.setMetricsPreset(preset)
            bar.guiControl = controlComponent.createObject(bar)
            return bar
        }
        function feed(bar, measures) {
            for (const name of measures)
                bar.activityMetrics.measures[name].setCurrentValue(50)
        }
        function cell(bar, id) {
            return findChild(bar, id)
        }

        function test_rows_data() {
            return [
                { tag: "full, all sensors", preset: "full", feed: ["heartRate", "cadence"],
                  cells: ["speed", "power", "cadence", "hr", "slope", "distance", "time"], zoom: 1.0 },
                { tag: "full, no strap", preset: "full", feed: ["cadence"],
                  cells: ["speed", "power", "cadence", "slope", "distance", "time"], zoom: 1.0 },
                { tag: "essentials", preset: "essentials", feed: ["heartRate"],
                  cells: ["speed", "power", "hr", "time"], zoom: 1.5 },
                { tag: "training, one-sided meter", preset: "training", feed: ["heartRate", "cadence"],
                  cells: ["power", "cadence", "hr", "time"], zoom: 1.5 },
                { tag: "training, two-sided meter", preset: "training",
                  feed: ["heartRate", "cadence", "balance"],
                  cells: ["power", "balance", "cadence", "hr", "time"], zoom: 1.4 },
                { tag: "route", preset: "route", feed: [], cells: ["speed", "power", "slope", "distance", "time"],
                  zoom: 1.4 },
                { tag: "no preset of that name", preset: "bogus", feed: ["heartRate", "cadence"],
                  cells: ["speed", "power", "cadence", "hr", "slope", "distance", "time"], zoom: 1.0 },
            ]
        }
        function test_rows(data) {
            const bar = makeBarWithPreset(data.preset)
            feed(bar, data.feed)
            compare(bar.activeCells, data.cells)
            compare(bar.activeCount, data.cells.length)
            compare(bar.renderedHeight / bar.height, data.zoom)
            for (const id of data.cells)
                verify(cell(bar, id).visible, id)
            verify(!cell(bar, "workoutOverview").visible)
        }

        function makeBarWithPreset(preset) {
            return makeBar(preset)
        }

        // The presets and the bar's table name the same free-ride cells: a
        // preset's cell has a face, and every free-ride face a name in the labels.
        function test_presetCellsHaveFaces() {
            const bar = makeBarWithPreset("full")
            for (const preset of MetricsPresets.order)
                for (const id of MetricsPresets.setFor(preset))
                    verify(bar._canonSim.indexOf(id) >= 0, preset + ": " + id)
            for (const id of bar._canonSim)
                verify(MetricsPresets.cellName(id) !== "", id)
            for (const id of bar._canonWorkout)
                verify(cell(bar, id), id)
        }

        function test_heartRateEntersAtItsSlot() {
            const bar = makeBarWithPreset("full")
            feed(bar, ["cadence"])
            compare(bar.slot("slope"), 3)
            feed(bar, ["heartRate"])
            compare(bar.slot("hr"), 3)
            compare(bar.slot("slope"), 4)
            compare(bar.slot("time"), 6)
        }

        function test_scalesOverTheVideo() {
            const bar = makeBarWithPreset("essentials")
            fuzzyCompare(bar.scaleFactor, 0.7143, 0.0001)
            fuzzyCompare(bar.height, 69.64, 0.01)
            fuzzyCompare(bar.renderedHeight, 104.46, 0.01)
            bar.width = 0
            compare(bar.scaleFactor, 0)
            compare(bar.height, 0)
        }

        function test_scalesDocked() {
            const full = makeBarWithPreset("full")
            feed(full, ["heartRate", "cadence"])
            full.fillWidth = true
            // Docked, the bar holds its row and a foot of 6 cell units below
            // it, where the second row's figures reach.
            fuzzyCompare(full.height, 97.56 * 103.5 / 97.5, 0.01)
            fuzzyCompare(full.sevenCellHeight, 97.56, 0.01)
            fuzzyCompare(full.scaleFactor, 0.7143, 0.0001)
            const essentials = makeBarWithPreset("essentials")
            feed(essentials, ["heartRate"])
            essentials.fillWidth = true
            fuzzyCompare(essentials.height, 170.73 * 103.5 / 97.5, 0.01)
            essentials.maxHeight = 120
            fuzzyCompare(essentials.cellWidth, 400.16 * 103.5 / 97.5, 0.01)
            fuzzyCompare(essentials.height, 120, 0.001)
        }

        function test_workoutLayout() {
            const bar = makeBarWithPreset("essentials")
            bar.workoutPlayer = testWorkoutPlayer
            feed(bar, ["heartRate", "cadence"])
            compare(bar.activeCells, ["speedToGo", "power", "workoutTargets", "cadence", "hr", "workoutOverview", "time"])
            verify(bar.showLap)
            compare(bar.renderedHeight, bar.height)
            compare(cell(bar, "workoutTargets").targetWatts, 250)
            compare(cell(bar, "workoutTargets").ftpPercentText, "100")
            compare(cell(bar, "time").workoutLeft, " 6:00")
            bar.workoutPlayer = null
            verify(!bar.showLap)
        }

        function test_powerTargetArrow_data() {
            return [
                { tag: "far under", power: 200, visible: true, direction: 1, level: 2 },
                { tag: "within 5%", power: 240, visible: false, direction: 0, level: 0 },
                { tag: "8% over", power: 270, visible: true, direction: -1, level: 1 },
            ]
        }
        function test_powerTargetArrow(data) {
            const bar = makeBarWithPreset("full")
            bar.workoutPlayer = testWorkoutPlayer
            bar.activityMetrics.measures.power.setCurrentValue(data.power)
            const arrow = findChild(bar, "powerTargetArrow")
            compare(arrow.direction, data.direction)
            compare(arrow.level, data.level)
            compare(arrow.visible, data.visible)
        }

        // The speed-to-go and distance cells show the ride's figures as the
        // ride holds them, with no floor of their own: a ride feeds the speed
        // from its start and stops its distances to go at zero, so only a bar
        // without a ride (whose speed has no reading yet) sees a negative.
        function test_toGoCellsShowTheRidesFigures_data() {
            return [
                { tag: "riding", speed: 9.2, lap: false },
                { tag: "riding a lap", speed: 9.2, lap: true },
                { tag: "no speed reading yet", speed: -1, lap: false },
            ]
        }
        function test_toGoCellsShowTheRidesFigures(data) {
            const bar = makeBarWithPreset("full")
            const metrics = bar.activityMetrics
            if (data.speed >= 0)
                metrics.measures.speed.setCurrentValue(data.speed)
            bar.showLap = data.lap
            const distance = cell(bar, "distance").dialBackend
            compare(distance.primaryValue, metrics.distanceTravelled)
            compare(distance.secondaryValue, data.lap ? metrics.lapDistanceTravelled : metrics.distanceToGo)
            bar.workoutPlayer = testWorkoutPlayer
            const toGo = cell(bar, "speedToGo").dialBackend
            fuzzyCompare(toGo.primaryValue, data.speed, 1e-9)
            compare(toGo.secondaryValue, metrics.distanceToGo)
        }

        // Off its target a figure turns "yellow", far off "orangered", on the
        // faces of light figures; on the daylight face, dark figures over a
        // light panel, those would vanish (about 1.1:1), so it takes deep
        // tones of the same two that read on its panel.
        function test_offTargetColoursReadOnTheirPanel_data() {
            return [
                { tag: "modern", theme: "modern", warning: "yellow", alert: "orangered" },
                { tag: "classic", theme: "classic", warning: "yellow", alert: "orangered" },
                { tag: "daylight", theme: "daylight", warning: "#7a4a00", alert: "#a8200d" },
            ]
        }
        function test_offTargetColoursReadOnTheirPanel(data) {
            testSettings.setRideHudTheme(data.theme)
            const control = controlComponent.createObject(top)
            const theme = control.hudTheme
            compare(theme.id, data.theme)
            const dial = createTemporaryObject(dialComponent, top, { hudTheme: theme })
            const colours = [Qt.color(data.warning), Qt.color(data.alert)]
            for (let level = 1; level <= 2; ++level) {
                dial.secondaryWarning = level
                compare(dial._secondaryColor, colours[level - 1], data.tag + " level " + level)
                const ratio = contrast(dial._secondaryColor, theme.metricsPanelTintColor)
                // At least what orangered gives on the dark panels.
                verify(ratio >= 3.0, data.tag + " level " + level + " reads " + ratio.toFixed(2) + ":1")
            }
            control.destroy()
            testSettings.setRideHudTheme("modern")
        }
        function luminance(c) {
            const channel = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }
        function contrast(a, b) {
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }

        function test_noPowerZoneBarBeforeTheFirstReading() {
            const bar = makeBarWithPreset("full")
            compare(findChild(bar, "powerZoneBar").height, 0)
            const power = findChild(bar, "power")
            verify(power.visible)
        }
    }

    Component { id: controlComponent; RideGuiControl {} }
    Component { id: dialComponent; DialItem {} }
}

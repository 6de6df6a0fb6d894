import QtQuick
import QtQuick.Controls
import velomira

// The workouts pane over a stand-in back-end with a small library and two of
// the rider's own files. "mode" picks what is open or narrowed.
Item {
    id: scene
    property string mode: ""
    // Drawn once the timer has acted and what it opened is open: the timer
    // runs on the window's frames, which a busy machine draws late.
    property bool acted: false
    readonly property bool shotReady: acted && (mode !== "menu" || pane.filterBar.tagChip.menu.opened)
                                      && (mode !== "ranges" || pane.filterBar.rangesPopup.opened)
                                      && (mode !== "empty" || pane.rows.length === 0)
    width: 1400
    height: 860

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    Rectangle { anchors.fill: parent; color: pal.window }

    function profile(steps) {
        const samples = []
        let t = 0
        let peak = 1
        for (const [seconds, from, to] of steps) {
            samples.push({ t: t, p: from }, { t: t + seconds, p: to === undefined ? from : to })
            peak = Math.max(peak, from, to || 0)
            t += seconds
        }
        return { samples: samples, maxPower: peak, graphSeconds: Math.max(1, t) }
    }

    function workout(key, source, name, typeName, minutes, tss, ifText, tags, steps, extra) {
        return Object.assign({ key: key, source: source, name: name, typeName: typeName, durationSec: minutes * 60,
                               durationText: minutes >= 60 ? (minutes % 60 ? Math.floor(minutes / 60) + " h " + minutes % 60 + " min"
                                                                           : minutes / 60 + " h") : minutes + " min",
                               tss: tss, ifText: ifText, tags: tags, author: "", summary: "", description: "" },
                             profile(steps), extra || {})
    }

    QtObject {
        id: fake
        property int ftp: 245
        property string myWorkoutsFolder: "/home/sam/Velomira/Workouts"
        property var workouts: scene.mode !== "paged" ? library
            : library.concat(...[2, 3].map(n => library.map(w => Object.assign({}, w, { key: w.key + "/" + n,
                                                                                  name: w.name + " " + n }))))
        property var library: [
            workout("w:11", "velomira", "Over-Unders", "Threshold", 60, 72.5, "0.86", ["threshold", "intervals"],
                    [[600, 120, 200], [240, 260], [120, 220], [240, 260], [120, 220], [240, 260], [120, 220], [600, 140, 100]],
                    { summary: "3 × 6 min alternating just over and under threshold",
                      description: "Three blocks that teach you to **recover while still working hard**.\n\n"
                                   + "- Warm up for ten minutes, building gently\n- Alternate 2 min at 106 % and 1 min at 90 %\n"
                                   + "- Spin easy between the blocks\n\nKeep your cadence high on the overs. "
                                   + "<b>Raw HTML</b> shows as text and ![pictures](https://example.invalid/p.png) are not fetched." }),
            workout("w:12", "velomira", "Sweet Spot Builder", "Sweet Spot", 75, 82, "0.81", ["sweet spot", "endurance"],
                    [[600, 110, 180], [900, 215], [300, 150], [900, 215], [300, 150], [900, 215], [600, 140, 100]],
                    { summary: "3 × 15 min at sweet spot" }),
            workout("w:13", "velomira", "Recovery Spin", "Recovery", 30, 18.2, "0.52", ["recovery"],
                    [[1800, 120]], { summary: "Easy legs" }),
            workout("w:14", "velomira", "VO2 Max Ladder with a rather long name that has to be cut", "VO2 Max", 55, 77, "0.91",
                    ["vo2max", "intervals"], [[600, 120, 200], [60, 300], [60, 130], [120, 290], [120, 130], [180, 280], [180, 130], [240, 270], [600, 130, 100]],
                    { summary: "1-2-3-4 minute steps" }),
            workout("w:15", "velomira", "Endurance Base", "Endurance", 120, 98, "0.68", ["endurance", "base"],
                    [[600, 110, 165], [6000, 165], [600, 150, 100]]),
            workout("w:16", "velomira", "Ramp Test", "Test", 25, 30, "0.85", ["test", "ftp"],
                    [[300, 100], [1200, 100, 380]], { summary: "Find your FTP" }),
            workout("w:17", "velomira", "Tempo Tuesdays", "Tempo", 60, 65, "0.78", ["tempo"],
                    [[600, 110, 185], [2400, 190], [600, 140, 100]]),
            workout("w:18", "velomira", "Sprint Starts", "Anaerobic", 45, 52, "0.80", ["sprints", "intervals"],
                    [[600, 110, 180], [15, 500], [285, 120], [15, 520], [285, 120], [15, 540], [285, 120], [1200, 130, 100]]),
            workout("mine:0", "mine", "My Hill Repeats", "", 50, 0, "", ["hills"],
                    [[600, 120, 180], [300, 260], [300, 130], [300, 260], [300, 130], [300, 260], [1200, 130, 100]],
                    { author: "Sam Rider", description: "Three climbs of five minutes each." }),
            workout("mine:1", "mine", "Commute Replacement", "", 40, 0, "", [], [[2400, 160]], { author: "" }),
        ]
        function rideWorkout(key) {}
    }

    TrainingWorkoutsPane {
        id: pane
        anchors.fill: parent
        anchors.margins: scene.mode === "compact" || scene.mode === "compact-details" ? 8 : 24
        t: fake
        // As the back-end words the files its folder's scan refused.
        refusedFilesMessage: scene.mode !== "refused" ? ""
            : "Could not import:\n"
              + "Hour of Power.zwo: it is cut short: it ends at line 6, before its workout does\n"
              + "Over-unders.erg: its [COURSE DATA] holds fewer than two points of minutes and power\n"
              + "Tempo.zwo: the file is empty"
    }

    Timer {
        interval: 50
        running: true
        onTriggered: {
            switch (scene.mode) {
            case "selected":
                pane.selectedKey = "w:11"
                pane.sortBy("tss")
                pane.sortBy("tss")
                break
            case "menu":
                pane.tagFilter = "intervals"
                pane.filterBar.tagChip.clicked()
                break
            case "ranges":
                // As a rider's drag leaves them: the handles and the ranges alike.
                pane.tssSlider.setValues(40, pane.tssHi)
                pane.minTss = 40
                pane.timeSlider.setValues(pane.timeLo, 3600)
                pane.maxTime = 3600
                pane.source = "mine"
                pane.filterBar.rangesChip.clicked()
                break
            case "refused":
                pane.source = "mine"
                break
            case "empty":
                pane.nameField.text = "no such workout"
                pane.filterText = "no such workout"
                break
            case "compact-details":
                pane.selectedKey = "w:12"
                pane.showingDetails = true
                break
            case "compact-filters":
                pane.filtersExpanded = true
                break
            case "paged":
                pane.setPageSize(10)
                pane.goToPage(1)
                break
            }
            scene.acted = true
        }
    }
}

import QtQuick
import QtTest
import "qrc:/qt/qml/velomira/ridudegui/RideSceneLayout.js" as SceneLayout

// The ride scene's layout rules on their own: the picture's aspect,
// letterbox and bare bands, and where the key help stands.
TestCase {
    name: "RideSceneRules"

    // Margins of "Show whole video" (and of "Fill Screen", which has none).
    function test_letterbox_data() {
        return [
            { tag: "reference aspect, 2560x1600", source: [0, 0], w: 2560, h: 1600, margin: 179.9 },
            { tag: "reference aspect, 1920x1080", source: [0, 0], w: 1920, h: 1080, margin: 74.9 },
            { tag: "reference aspect, 2000x1250", source: [0, 0], w: 2000, h: 1250, margin: 140.5 },
            // 0.24 % off the reference: the reference holds.
            { tag: "3840x1856 web video, 2000x1250", source: [3840, 1856], w: 2000, h: 1250, margin: 140.5 },
            { tag: "16:9 video, 2000x1250", source: [1920, 1080], w: 2000, h: 1250, margin: 62.5 },
            { tag: "16:9 video, 1280x720", source: [1920, 1080], w: 1280, h: 720, margin: 0 },
            { tag: "frame wider than the picture", source: [0, 0], w: 2000, h: 600, margin: 0 },
            { tag: "fill screen", source: [1920, 1080], w: 2000, h: 1250, margin: 0, fill: true },
        ]
    }
    function test_letterbox(data) {
        const aspect = SceneLayout.videoAspect(data.source[0], data.source[1])
        fuzzyCompare(SceneLayout.letterboxMargin(!data.fill, data.w, data.h, aspect), data.margin, 0.05)
    }

    // What the picture leaves bare is painted black, and nothing under it.
    function test_bareBands_data() {
        return [
            { tag: "no picture yet", picture: null, bands: [[0, 0, 1280, 800]] },
            { tag: "picture fills the frame", picture: Qt.rect(0, 0, 1280, 800), bands: [] },
            { tag: "cropped picture overflows", picture: Qt.rect(-100, -20, 1480, 840), bands: [] },
            { tag: "letterboxed", picture: Qt.rect(0, 90, 1280, 620), bands: [[0, 0, 1280, 90], [0, 710, 1280, 90]] },
            { tag: "pillarboxed", picture: Qt.rect(160, 0, 960, 800), bands: [[0, 0, 160, 800], [1120, 0, 160, 800]] },
        ]
    }
    function test_bareBands(data) {
        compare(SceneLayout.bareBands(1280, 800, data.picture), data.bands)
    }

    // Within 2 % of the reference the reference is used; just beyond, the picture's own.
    function test_aspectTolerance_data() {
        const reference = 1288 / 624
        return [
            { tag: "just under 2 % wider", width: 624 * reference * 1.0199, own: false },
            { tag: "just over 2 % wider", width: 624 * reference * 1.0201, own: true },
            { tag: "just under 2 % narrower", width: 624 * reference * 0.9801, own: false },
            { tag: "just over 2 % narrower", width: 624 * reference * 0.9799, own: true },
        ]
    }
    function test_aspectTolerance(data) {
        const aspect = SceneLayout.videoAspect(data.width, 624)
        fuzzyCompare(aspect, data.own ? data.width / 624 : 1288 / 624, 1e-9)
    }

    // The help keeps clear of the widest panel in the top-right corner.
    function test_helpPlace_data() {
        const shown = function(width) { return { visible: true, width: width } }
        const hidden = { visible: false, width: 300 }
        return [
            { tag: "map, wider ranking", map: true, ranking: shown(400), available: true, cue: hidden, workout: false,
              target: "ranking" },
            { tag: "map, narrower ranking", map: true, ranking: shown(200), available: true, cue: hidden,
              workout: false, target: "map" },
            { tag: "map, ranking without standings", map: true, ranking: shown(400), available: false, cue: hidden,
              workout: false, target: "map" },
            { tag: "map, wider cue sheet", map: true, ranking: hidden, available: true, cue: shown(400),
              workout: true, target: "cue" },
            { tag: "map off, narrow ranking", map: false, ranking: shown(100), available: true, cue: hidden,
              workout: false, target: "ranking" },
            { tag: "map off, cue sheet", map: false, ranking: hidden, available: false, cue: shown(100),
              workout: true, target: "cue" },
            { tag: "map off, nothing", map: false, ranking: hidden, available: true, cue: hidden, workout: true,
              target: "edge" },
        ]
    }
    function test_helpPlace(data) {
        compare(SceneLayout.helpTarget(data.map, 312, data.ranking, data.available, data.cue, data.workout),
                data.target)
    }
}

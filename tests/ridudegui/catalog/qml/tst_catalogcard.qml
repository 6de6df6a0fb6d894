import QtQuick
import QtTest
import velomira

// The card's figures line says only what there is: a rating and a count of
// rides when there are any, and the difficulty pill on web rides only.
Item {
    id: top
    width: 900
    height: 300

    component FakeBackend: QtObject {
        property var ride
        property int modelRevision: 0
        property int currentRow: -1
        property bool fourKEnabled: false
        function rlvAt(row) { return ride }
        function liveRidersAt(row) { return 0 }
        function isFavoriteAt(row) { return false }
        function isScheduledAt(row) { return false }
        function distanceTextFor(rlv) { return " 1.00 km" }
        function elevationTextFor(rlv) { return "10 m" }
        function etaTextFor(rlv) { return "~5 min" }
        function difficultyPillText(rlv) { return "Easy 100" }
        function difficultyColor(rlv) { return "#2fb344" }
        function selectRow(row) { currentRow = row }
    }

    Component { id: backendComponent; FakeBackend {} }
    Component { id: cardComponent; CatalogCard { width: 860; rlv: null; nrOfLiveRiders: 0; index: 0 } }

    TestCase {
        name: "CatalogCard"
        when: windowShown

        function test_figures_data() {
            const base = { valid: true, name: "Lakeside", country: "", imageUrl: "" }
            return [
                { tag: "web, no rating, never ridden", ride: Object.assign({}, base, { isWebRide: true, rating: 0, popularity: 0 }),
                  figures: "1.00 km  ·  10 m  ·  ~5 min", pill: true },
                { tag: "web, rated and ridden once", ride: Object.assign({}, base, { isWebRide: true, rating: 4.66, popularity: 1 }),
                  figures: "1.00 km  ·  10 m  ·  ~5 min  ·  ★ 4.7  ·  1 ride", pill: true },
                { tag: "web, ridden often", ride: Object.assign({}, base, { isWebRide: true, rating: 5, popularity: 688 }),
                  figures: "1.00 km  ·  10 m  ·  ~5 min  ·  ★ 5.0  ·  688 rides", pill: true },
                { tag: "local", ride: Object.assign({}, base, { isWebRide: false, rating: 4, popularity: 3 }),
                  figures: "1.00 km  ·  10 m  ·  ~5 min", pill: false },
            ]
        }
        function test_figures(data) {
            const backend = createTemporaryObject(backendComponent, top, { ride: data.ride })
            const card = createTemporaryObject(cardComponent, top, { backend: backend })
            const figures = findChild(card, "cardFigures")
            // The shown text, without the star's colour markup.
            compare(figures.text.replace(/<[^>]*>/g, ""), data.figures)
            compare(findChild(card, "difficultyPill").visible, data.pill)
        }
    }
}

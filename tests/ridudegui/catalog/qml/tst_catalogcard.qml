import QtQuick
import QtTest
import velomira

// The card's figures line says only what there is: a rating and a count of
// rides when there are any, and the difficulty pill on web rides only. Its
// height comes from the text measures alone; the profile, the picture, the
// pill and the live-riders tag take their places by the card's width.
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
        property int riders: 0
        function liveRidersAt(row) { return riders }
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
    TextMetrics { id: titleLine; text: "Mg"; font.family: "Inter"; font.pointSize: Qt.application.font.pointSize + 3; font.weight: Font.DemiBold }
    TextMetrics { id: bodyLine; text: "Mg"; font.family: "Inter"; font.pointSize: Qt.application.font.pointSize }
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
                  figures: "1.00 km  ·  10 m  ·  ~5 min  ·  ★ 4.66  ·  1\u00a0ride", pill: true },
                { tag: "web, ridden often", ride: Object.assign({}, base, { isWebRide: true, rating: 5, popularity: 688 }),
                  figures: "1.00 km  ·  10 m  ·  ~5 min  ·  ★ 5.00  ·  688\u00a0rides", pill: true },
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

        function web(fields) {
            return Object.assign({ valid: true, name: "Lakeside", country: "Austria", imageUrl: "https://img.example.org/1.jpg",
                                   isWebRide: true, rating: 4.5, popularity: 828, has4kVideo: false }, fields)
        }

        function makeCard(ride, width, riders) {
            const backend = createTemporaryObject(backendComponent, top, { ride: ride, riders: riders || 0 })
            const card = createTemporaryObject(cardComponent, top, { backend: backend, width: width })
            verify(card)
            return card
        }

        function rect(item, card) {
            const p = item.mapToItem(card, 0, 0)
            return Qt.rect(p.x, p.y, item.width, item.height)
        }

        // A long name, a local ride or a ride without a picture: the same height, set by the text measures.
        function test_heightIgnoresContent() {
            const heights = [web({}), web({ name: "A very long ride name ".repeat(12) }), web({ imageUrl: "" }),
                             web({ isWebRide: false, imageUrl: "" })].map(ride => makeCard(ride, 860).height)
            const measured = makeCard(web({}), 860)
            for (const h of heights)
                compare(h, heights[0])
            compare(heights[0], titleLine.height + 2 * bodyLine.height + 2 + 4 + 12 + 12)
            compare(measured.thumbHeight, Math.floor((measured.height - 24) * 0.9))
            compare(measured.thumbWidth, Math.floor(measured.thumbHeight * 16 / 9))
        }

        function test_profileShare_data() {
            return [
                { tag: "559 inside: 28 %", inner: 559, share: 0.28 },
                { tag: "560 inside: 40 %", inner: 560, share: 0.40 },
                { tag: "wide card: 40 %", inner: 836, share: 0.40 },
            ]
        }
        function test_profileShare(data) {
            const card = makeCard(web({}), data.inner + 24)
            const profile = findChild(card, "cardProfile")
            const r = rect(profile, card)
            fuzzyCompare(r.width, data.inner * data.share, 0.001)
            fuzzyCompare(r.x + r.width, 12 + data.inner, 0.001)
            fuzzyCompare(r.height, (card.height - 24) * 0.9, 0.001)
            // Centring snaps to whole pixels.
            fuzzyCompare(r.y + r.height / 2, card.height / 2, 0.5)
        }

        function test_whatEachRideShows_data() {
            return [
                { tag: "web ride with a picture", ride: web({}), thumb: true, toggles: true, pill: true },
                { tag: "web ride without a picture", ride: web({ imageUrl: "", has4kVideo: true }), thumb: false, toggles: true, pill: true },
                { tag: "local ride", ride: web({ isWebRide: false, imageUrl: "", country: "Austria" }), thumb: false, toggles: false,
                  pill: false },
            ]
        }
        function test_whatEachRideShows(data) {
            const card = makeCard(data.ride, 860, 3)
            compare(findChild(card, "cardThumbnail").visible, data.thumb)
            compare(findChild(card, "difficultyPill").visible, data.pill)
            compare(findChild(card, "cardCountry").text, data.ride.isWebRide ? "Austria" : "")
            const name = findChild(card, "cardName")
            const column = name.parent.parent
            // Without a picture the column starts at the inner left edge; it always ends 16 before the profile.
            compare(rect(column, card).x, data.thumb ? 12 + card.thumbWidth + 12 : 12)
            compare(rect(column, card).x + column.width, rect(findChild(card, "cardProfile"), card).x - 16)
            // Without toggles the name runs to the column's right edge.
            compare(name.width === column.width, !data.toggles)
            // The live-riders tag only on web rides.
            const tag = findChild(card, "liveRidersTag")
            compare(tag.visible, data.ride.isWebRide)
            if (tag.visible)
                compare(tag.children[0].children[1].text, "3\u00a0riding now")
        }

        function test_liveRidersTag_data() {
            return [{ tag: "none", riders: 0, shown: false }, { tag: "gone row", riders: -1, shown: false },
                    { tag: "one", riders: 1, shown: true }]
        }
        function test_liveRidersTag(data) {
            const card = makeCard(web({}), 860, data.riders)
            compare(findChild(card, "liveRidersTag").visible, data.shown)
        }

        // The pill stays beside the figures while they fit with it, else moves up beside the country.
        function test_pillPlacement_data() {
            return [{ tag: "fits with half a pixel to spare", spare: 0.5, up: false },
                    { tag: "one pixel too wide", spare: -1, up: true }]
        }
        function test_pillPlacement(data) {
            const ride = web({ imageUrl: "" })
            const probe = makeCard(ride, 860)
            const natural = findChild(probe, "cardFigures").implicitWidth
            // No picture and a profile of 28 %: the column is 0.72 of the inside less 16.
            const inner = (natural + data.spare + probe.pillWidth + 12 + 16) / 0.72
            verify(inner < 559)
            const card = makeCard(ride, inner + 24)
            compare(card.pillUp, data.up)
            const pill = rect(findChild(card, "difficultyPill"), card)
            const figures = findChild(card, "cardFigures")
            const country = findChild(card, "cardCountry")
            const column = rect(figures.parent.parent, card)
            fuzzyCompare(pill.x + pill.width, column.x + column.width, 0.001)
            const row = rect(data.up ? country.parent : figures.parent, card)
            fuzzyCompare(pill.y + pill.height / 2, row.y + row.height / 2, 0.5)
            // Never over the figures or the country.
            const f = rect(figures, card), c = rect(country, card)
            verify(f.x + f.width <= pill.x || f.y + f.height <= pill.y || f.y >= pill.y + pill.height)
            verify(c.x + c.width <= pill.x || c.y + c.height <= pill.y || c.y >= pill.y + pill.height)
            compare(figures.width === column.width, data.up)
        }
    }
}

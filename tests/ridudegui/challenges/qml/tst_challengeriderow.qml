import QtQuick
import QtTest
import velomira

// A challenge's ride rows as they are drawn: a ride done in green with a
// solid green button, a ride to do with a link-blue outlined button and its
// name in link blue, underlined under the pointer; the columns' widths and
// the narrow form's margins.
Item {
    id: top
    width: 1400
    height: 1400

    QtObject {
        id: backend
        property var challenge: ({ challengeID: 5, name: "Alpine Week", status: "live" })
        property var rides: [
            { rideID: 101, sortOrder: 1, rideName: "Col du Lac", distanceText: "24.30 km", elevationText: "1120 m",
              difficultyText: "850 (Hard)", difficultyColor: "#f76707", completed: true, inCatalogue: true,
              imageUrl: "", popularity: 310, ratingText: "4.62" },
            { rideID: 102, sortOrder: 2, rideName: "Valley Loop", distanceText: "31.00 km", elevationText: "410 m",
              difficultyText: "", difficultyColor: "", completed: false, inCatalogue: true, imageUrl: "",
              popularity: 120, ratingText: "4.10" },
            { rideID: 103, sortOrder: 3, rideName: "High Pass", distanceText: "18.20 km", elevationText: "1480 m",
              difficultyText: "", difficultyColor: "", completed: false, inCatalogue: false, imageUrl: "",
              popularity: 95, ratingText: "" }]
        property var fastest: ({ riders: 0, entries: [] })
        property var distance: ({ entries: [] })
        property bool detailLoading: false
        property bool detailFailed: false
        property var opened: []
        function closeChallenge() {}
        function retryChallenge() {}
        function openRide(id) { opened.push(id) }
    }

    Component { id: viewComponent; ChallengeView {} }

    TestCase {
        name: "ChallengeRideRow"
        when: windowShown

        function collect(item, name, found) {
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                collect(item.children[i], name, found)
            return found
        }

        function rowsOf(view) {
            return collect(view, "rideRow", []).filter(r => r.visible && !r.header && !!r.ride)
                .sort((a, b) => a.mapToItem(view, 0, 0).y - b.mapToItem(view, 0, 0).y)
        }

        function shownIn(item, name) {
            return collect(item, name, []).filter(i => {
                for (let p = i; p; p = p.parent)
                    if (!p.visible)
                        return false
                return true
            })
        }

        function near(a, b, tolerance) {
            return Math.abs(a.r - b.r) * 255 <= tolerance && Math.abs(a.g - b.g) * 255 <= tolerance
                && Math.abs(a.b - b.b) * 255 <= tolerance
        }

        // `over` laid on `under` at its own opacity.
        function over(colour, under) {
            const a = colour.a
            return Qt.rgba(colour.r * a + under.r * (1 - a), colour.g * a + under.g * (1 - a), colour.b * a + under.b * (1 - a), 1)
        }

        // The drawn colour at a point of an item, read from the window's pixels.
        function pixelAt(view, item, x, y) {
            const at = item.mapToItem(view, x, y)
            return grabImage(view).pixel(Math.round(at.x), Math.round(at.y))
        }

        // Whether any pixel of the item's area is drawn in `colour`.
        function drawsIn(view, item, colour, tolerance) {
            const image = grabImage(view)
            const at = item.mapToItem(view, 0, 0)
            for (let y = Math.ceil(at.y); y < at.y + item.height; ++y)
                for (let x = Math.ceil(at.x); x < at.x + item.width; ++x)
                    if (near(image.pixel(x, y), colour, tolerance))
                        return true
            return false
        }

        // The longest run of pixels in `colour` along one line of the item's area.
        function longestRun(view, item, colour) {
            const image = grabImage(view)
            const at = item.mapToItem(view, 0, 0)
            let best = 0
            for (let y = Math.ceil(at.y); y < at.y + item.height + 2; ++y) {
                let run = 0
                for (let x = Math.ceil(at.x); x < at.x + item.width; ++x) {
                    run = near(image.pixel(x, y), colour, 40) ? run + 1 : 0
                    best = Math.max(best, run)
                }
            }
            return best
        }

        function makeView(width) {
            const view = createTemporaryObject(viewComponent, top, { ch: backend, width: width, height: 1400 })
            waitForRendering(view)
            const rows = rowsOf(view)
            compare(rows.map(r => r.ride.rideName), ["Col du Lac", "Valley Loop", "High Pass"])
            return view
        }

        function test_doneRow() {
            const view = makeView(1300)
            const row = rowsOf(view)[0]
            const card = view.colors.card
            // The row's green ground, right of the name where no text is drawn.
            const name = shownIn(row, "rideName")[0]
            const ground = over(ThemeColors.challengeRideDone, card)
            verify(near(pixelAt(view, name, name.width - 2, 2), ground, 2), "the row's green")
            verify(near(pixelAt(view, row, 1, row.height / 2), ThemeColors.success, 2), "the green edge")
            // The number's disc: the green wash, 22 px across.
            const disc = shownIn(row, "orderDisc")[0]
            compare(disc.width, 22)
            verify(near(pixelAt(view, disc, 11, 3), over(ThemeColors.challengeOrderDiscDone, ground), 3), "the done disc")
            // The tick and the name in the Part's colours, moved until they
            // read on the green.
            verify(drawsIn(view, disc, ThemeColors.readableOn(view.colors.doneTick, ThemeColors.challengeOrderDiscDone,
                                                               ThemeColors.challengeRideDoneHover), 40), "the tick")
            compare(String(name.color), String(ThemeColors.readableOn(ThemeColors.challengeLink, ThemeColors.challengeRideDoneHover)))
            // A solid green button with white text.
            const button = shownIn(row, "rideButton")[0]
            compare(button.text, "✓ Ride again")
            compare(button.width, 116)
            verify(near(pixelAt(view, button, 4, button.height / 2), ThemeColors.successFill, 2), "the button's green")
            verify(drawsIn(view, button, Qt.rgba(1, 1, 1, 1), 10), "its white text")
            // Under the pointer the row's green deepens.
            mouseMove(row, row.width / 2 - 60, 4)
            tryVerify(() => near(pixelAt(view, name, name.width - 2, 2), over(ThemeColors.challengeRideDoneHover, card), 2),
                      1000, "the row's green under the pointer")
        }

        function test_rideToDo() {
            const view = makeView(1300)
            const row = rowsOf(view)[1]
            const card = view.colors.card
            const button = shownIn(row, "rideButton")[0]
            compare(button.text, "Ride it")
            verify(button.enabled)
            // A link-blue outline on the row's ground, link-blue text.
            const edge = button.mapToItem(view, 0, 0)
            const outline = pixelAt(view, button, button.width / 2, Math.ceil(edge.y) - edge.y)
            verify(near(outline, ThemeColors.challengeLink, 30), "the outline: " + outline + " at " + edge.y)
            verify(near(pixelAt(view, button, 5, button.height / 2), card, 2), "no fill")
            verify(drawsIn(view, button, ThemeColors.challengeLink, 30), "its link-blue text")
            const disc = shownIn(row, "orderDisc")[0]
            verify(near(pixelAt(view, disc, 11, 11), card, 2), "an empty disc")
            verify(near(pixelAt(view, disc, 11, 0.75), over(ThemeColors.challengeOrderRing, card), 30), "its ring")
            // The name in link blue, underlined only under the pointer.
            const name = shownIn(row, "rideName")[0]
            verify(drawsIn(view, name, ThemeColors.challengeLink, 30), "the name's link blue")
            const textWidth = name.contentWidth
            verify(longestRun(view, name, ThemeColors.challengeLink) < textWidth / 2, "no underline at rest")
            mouseMove(name, 5, name.height / 2)
            tryVerify(() => name.font.underline)
            waitForRendering(view)
            verify(longestRun(view, name, ThemeColors.challengeLink) >= textWidth - 4, "underlined under the pointer")
            // Under the pointer the button's fill is the link blue's wash
            // (hover effects are off on the test's platform).
            button.hoverEnabled = true
            mouseMove(button, 5, button.height / 2)
            tryVerify(() => button.hovered)
            tryVerify(() => near(pixelAt(view, button, 5, button.height / 2),
                                 over(ThemeColors.challengeLinkHover, over(ThemeColors.rule, card)), 3),
                      1000, "the hovered button's wash")
            mouseClick(name, 5, name.height / 2)
            compare(backend.opened[backend.opened.length - 1], 102)
        }

        // A ride outside the catalogue: its name in the text's colour, never
        // underlined, its button faded and dead.
        function test_rideNotInTheCatalogue() {
            const view = makeView(1300)
            const row = rowsOf(view)[2]
            const name = shownIn(row, "rideName")[0]
            verify(Qt.colorEqual(name.color, view.palette.windowText) || !Qt.colorEqual(name.color, ThemeColors.challengeLink))
            mouseMove(name, 5, name.height / 2)
            wait(0)
            verify(!name.font.underline)
            const button = shownIn(row, "rideButton")[0]
            verify(!button.enabled)
            compare(button.opacity, 0.4)
            const before = backend.opened.length
            mouseClick(button)
            mouseClick(name, 5, name.height / 2)
            compare(backend.opened.length, before)
        }

        // The wide form's columns, heading and rows alike.
        function test_columnWidths() {
            const view = makeView(1300)
            const forms = shownIn(view, "rideWideForm")
            verify(forms.length >= 2)
            for (const form of forms) {
                const cells = []
                for (let i = 0; i < form.children.length; ++i)
                    cells.push(form.children[i])
                const widths = cells.map(c => Math.round(c.width))
                compare(widths[0], 58, "order")
                compare(widths[1], 92, "photo")
                compare(widths.slice(3), [90, 110, Math.round(view.diffColWidth), 84, 60, 124])
                compare(form.anchors.leftMargin, 24)
                compare(form.anchors.rightMargin, 18)
            }
            const tile = shownIn(rowsOf(view)[0], "photoTile")[0]
            compare([tile.width, tile.height, tile.radius], [92, 50, 9])
        }

        function test_narrowForm() {
            const view = makeView(700)
            const row = rowsOf(view)[1]
            compare(row.height, 56)
            const form = shownIn(row, "rideNarrowForm")[0]
            compare(form.anchors.leftMargin, 14)
            compare(form.anchors.rightMargin, 10)
            const name = shownIn(form, "rideName")[0]
            compare(name.text, "2.  Valley Loop")
            compare(name.font.weight, Font.Normal)
            mouseMove(name, 5, name.height / 2)
            wait(0)
            verify(!name.font.underline)
            compare(shownIn(form, "rideButton")[0].width, 116)
        }
    }
}

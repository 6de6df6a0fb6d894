import QtQuick
import QtTest
import velomira

Item {
    id: top
    width: 800
    height: 400

    Component { id: timeCell; TimeDialItem {} }
    Component { id: balanceCell; BalanceDialItem {} }
    Component { id: measureCell; MeasureDialItem {} }
    Component { id: measureComponent; Measure {} }
    Component { id: messageComponent; MessageItem {} }
    Component { id: pictureSource; QtObject { signal pictureDelivered() } }
    Component { id: dialCell; DialItem {} }
    // The HUD looks whose digits are segments of a face of their own.
    Component {
        id: segmentTheme
        QtObject {
            property string metricsFontFamily: "Velomira Seven"
            property string metricsLabelFontFamily: "Roboto Mono"
            property color metricsTextColor: "#14171A"
            property color metricsOutlineColor: "#f5f5f5"
            property bool metricsTextOutlined: false
            property int metricsLabelInset: 15
            property real metricsValueColumnRatio: 0.5
            property real metricsFontScale: 1
        }
    }
    Component {
        id: figures
        QtObject {
            property string primaryName: "PWR"
            property string primaryValueString: "     214"
            property string primaryUnit: "W   "
            property string secondaryName: "AVG"
            property string secondaryValueString: "    17.5"
            property string secondaryUnit: "km/h"
        }
    }

    TestCase {
        name: "DialCells"
        when: windowShown

        function test_secondRowSplit_data() {
            return [
                { tag: "24-hour clock", text: "20:28", value: "20:28", suffix: "" },
                { tag: "12-hour clock", text: "8:28 PM", value: "8:28", suffix: "PM" },
                { tag: "no-break space", text: "8:28\u00a0PM", value: "8:28", suffix: "PM" },
                { tag: "narrow no-break space", text: "8:28\u202fPM", value: "8:28", suffix: "PM" },
                { tag: "no space", text: "8:28PM", value: "8:28", suffix: "PM" },
                { tag: "full stop separator", text: "8.28 pm", value: "8.28", suffix: "pm" },
                { tag: "designator first", text: "PM 8:28", value: "PM 8:28", suffix: "" },
                { tag: "time left under ten minutes", text: " 9:05", value: " 9:05", suffix: "" },
            ]
        }
        function test_secondRowSplit(data) {
            const cell = createTemporaryObject(timeCell, top, { workoutLeft: data.text })
            compare(cell.secondaryParts.value, data.value)
            compare(cell.secondaryParts.suffix, data.suffix)
        }

        function test_timeLabels() {
            const cell = createTemporaryObject(timeCell, top)
            compare(cell.showLeft, false)
            cell.workoutLeft = "00:00"
            compare(cell.showLeft, true)
            cell.showQueue = true
            compare(cell.showLeft, false)
        }

        // A rider standing still gets one frame a second: the clock's second
        // turns with the ride time's, its own tick only when the ride time stands.
        function test_clockTurnsWithTheRideTime() {
            const cell = createTemporaryObject(timeCell, top)
            const clock = findChild(cell, "clock")
            verify(clock)
            verify(clock.running)
            compare(clock.interval, 1000)
            cell._m.rideDurationString = "00:00:05"
            verify(clock.running)
            verify(clock.interval > 1000)
            clock.triggered()
            compare(clock.interval, 1000)
            verify(clock.running)
        }

        function test_balanceShares_data() {
            return [
                { tag: "no reading", reading: -1, left: 0 },
                { tag: "even", reading: 50, left: 50 },
                { tag: "half up", reading: 49.5, left: 50 },
                { tag: "half up past even", reading: 50.5, left: 51 },
                { tag: "almost nothing", reading: 0.4, left: 0 },
                { tag: "all left", reading: 99.5, left: 100 },
            ]
        }
        function test_balanceShares(data) {
            const measure = createTemporaryObject(measureComponent, top)
            measure.setCurrentValue(data.reading)
            const cell = createTemporaryObject(balanceCell, top, { measure: measure })
            compare(cell.leftNow, data.left)
            compare(cell.rightNow, 100 - data.left)
        }

        function test_balanceQueueAverageWins() {
            const cell = createTemporaryObject(balanceCell, top, { showQueue: true, showLap: true, queueAverage: 47.2 })
            compare(cell.leftAvg, 47)
            compare(cell.rightAvg, 53)
        }

        // The second row's figures, as small as a bar over the video draws
        // them: the decimal point takes room of its own, where the segment
        // face tucks it under the next digit ("17.5" read "175"), and a "1"
        // stands close to the digit before it, where the segment face leaves
        // a whole digit's gap ("214" read "2 14").
        function test_smallFiguresReadAsWritten_data() {
            return [
                { tag: "seven segments, 1280 px window", family: "Velomira Seven", scale: 0.6, value: "    17.5" },
                { tag: "seven segments, 1920 px window", family: "Velomira Seven", scale: 0.69, value: "    17.5" },
                { tag: "stand-in segment face", family: "Digital-7 Mono", scale: 0.6, value: "    17.5" },
                { tag: "a one among the digits", family: "Velomira Seven", scale: 0.6, value: "     214" },
            ]
        }
        function test_smallFiguresReadAsWritten(data) {
            const theme = createTemporaryObject(segmentTheme, top, { metricsFontFamily: data.family })
            const backend = createTemporaryObject(figures, top, { secondaryValueString: data.value })
            const cell = createTemporaryObject(dialCell, top, { hudTheme: theme, renderScale: data.scale,
                                                                dialBackend: backend })
            const figure = findChild(cell, "secondaryValue")
            verify(figure.font.pixelSize * data.scale < 32, "drawn at " + figure.font.pixelSize * data.scale + " px")
            const metrics = Qt.createQmlObject("import QtQuick; FontMetrics {}", cell)
            const size = figure.font.pixelSize
            // The face settles a moment after the size.
            tryVerify(() => {
                metrics.font = figure.font
                return metrics.advanceWidth("17.5") - metrics.advanceWidth("175") >= 0.25 * size
            }, 5000, "the point of \"17.5\" takes no room in " + figure.font.family)
            const one = metrics.tightBoundingRect("1")
            verify(one.x < metrics.advanceWidth("1") / 3,
                   "a \"1\" stands " + one.x + " of its " + metrics.advanceWidth("1") + " px right in " + figure.font.family)
        }

        // A watt reads as a capital beside its figure, in both rows and in
        // both looks: its ink stands taller than a lower-case letter as large
        // as the figure, and the back-end's padding does not shrink it. The
        // units of small letters keep their size.
        function test_unitReadsAsWritten_data() {
            const rows = []
            for (const look of [{ name: "segment digits", family: "Velomira Seven" },
                                { name: "letter digits", family: "Roboto Mono" }]) {
                rows.push({ tag: "first row watts, " + look.name, family: look.family, row: "primary",
                            unit: "W   ", capital: true })
                rows.push({ tag: "second row watts, " + look.name, family: look.family, row: "secondary",
                            unit: "W   ", capital: true })
                rows.push({ tag: "second row km/h, " + look.name, family: look.family, row: "secondary",
                            unit: "km/h", capital: false })
            }
            return rows
        }
        function test_unitReadsAsWritten(data) {
            const theme = createTemporaryObject(segmentTheme, top, { metricsFontFamily: data.family })
            const texts = { secondaryValueString: "     214" }
            texts[data.row + "Unit"] = data.unit
            const backend = createTemporaryObject(figures, top, texts)
            const cell = createTemporaryObject(dialCell, top, { hudTheme: theme, dialBackend: backend })
            const unit = findChild(cell, data.row + "Unit")
            const figure = findChild(cell, data.row + "Value")
            const ink = Qt.createQmlObject("import QtQuick; FontMetrics {}", cell)
            ink.font = unit.font
            const letter = Qt.createQmlObject("import QtQuick; FontMetrics {}", cell)
            letter.font = unit.font
            letter.font.pixelSize = figure.font.pixelSize
            const unitInk = ink.tightBoundingRect(unit.text).height
            if (data.capital)
                verify(unitInk > letter.xHeight, "a " + unitInk + " px \"" + unit.text + "\" beside a "
                       + figure.font.pixelSize + " px figure, whose lower case is " + letter.xHeight + " px")
            else
                verify(unitInk < letter.xHeight * 1.5)
            tryVerify(() => unit.contentWidth >= ink.advanceWidth(unit.text) - 1,
                      5000, "\"" + unit.text + "\" shrunk to " + unit.contentWidth + " px")
        }

        function test_measureCellBeforeFirstReadingShowsZero() {
            const cell = createTemporaryObject(measureCell, top)
            const dial = cell.children[0]
            compare(dial.dialBackend.primaryValue, 0)
            cell.targetValue = 90
            cell.targetWarning = 2
            compare(dial.dialBackend.secondaryName, "TGT")
            compare(dial.secondaryWarning, 2)
            cell.targetValue = 0
            compare(dial.secondaryWarning, 0)
            compare(dial.dialBackend.secondaryName, "AVG")
            cell.showLap = true
            cell.showQueue = true
            compare(dial.dialBackend.secondaryName, "Q AVG")
        }

        function test_messageSizes() {
            const item = createTemporaryObject(messageComponent, top, { fontSize: 36, guiScale: 0.5, maxWidth: 300 })
            item.messageText = "Short"
            const panel = findChild(item, "messagePanel")
            compare(item.width, panel.width)
            compare(panel.width, panel.children[0].width + 12)
            item.messageText = "A much longer message that has to wrap over more than one line of the panel"
            compare(item.width, 300)
            item.maxWidth = 0
            compare(panel.children[0].width, 0)
        }

        // A cleared message fades out whole, then is hidden: no empty box
        // fading, and no frames asked for by a panel nobody sees.
        function test_clearedMessageFadesWhole() {
            const item = createTemporaryObject(messageComponent, top, { fontSize: 36, guiScale: 0.5, maxWidth: 300 })
            const panel = findChild(item, "messagePanel")
            verify(!item.visible)
            item.messageText = "Coach activated"
            tryCompare(panel, "opacity", 1)
            verify(item.visible)
            const width = item.width
            item.messageText = ""
            compare(panel.children[0].text, "Coach activated")
            compare(item.width, width)
            verify(item.visible)
            tryCompare(item, "visible", false)
        }

        // Over a playing film a message fades in steps taken with the
        // pictures, drawn in the frames the film asks for anyway; with no
        // picture coming it fades on its own clock all the same.
        function test_messageFadesWithThePictures() {
            const film = createTemporaryObject(pictureSource, top)
            const item = createTemporaryObject(messageComponent, top, { pace: film, maxWidth: 300 })
            const panel = findChild(item, "messagePanel")
            const fade = findChild(item, "messageFade")
            // Only the pictures step it; a long fade keeps its middle on a busy machine.
            fade.idleStep = 1000000
            fade.duration = 2000
            item.messageText = "Lake view"
            const start = Date.now()
            tryVerify(() => Date.now() - start >= 100)
            compare(panel.opacity, 0)
            film.pictureDelivered()
            verify(panel.opacity > 0 && panel.opacity < 1, String(panel.opacity))
            tryVerify(() => Date.now() - start >= 2100, 10000)
            film.pictureDelivered()
            compare(panel.opacity, 1)
            // The film stands: the fade out steps on its own.
            fade.idleStep = 60
            item.messageText = ""
            tryCompare(item, "visible", false)
        }
    }
}

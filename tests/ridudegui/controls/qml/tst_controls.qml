import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import velomira
import "qrc:/qt/qml/velomira/ridudegui/Names.js" as Names

Item {
    id: top
    width: 800
    height: 600

    Component { id: settingsButton; SettingsButton {} }
    Component { id: progressStrip; ProgressStrip {} }
    Component { id: flagButton; RideFlagButton {} }
    Component { id: themeItem; ThemeMenuItem {} }
    Component { id: segmented; SettingsSegmented {} }
    Component { id: spinBox; CalmSpinBox {} }
    Component { id: navIcon; NavRailIcon {} }
    Component { id: primaryButton; PrimaryButton {} }
    Component { id: comboBox; PrefComboBox {} }
    Component { id: softButton; SoftButton { text: "Try again" } }
    Component {
        id: nameLabel
        Label { wrapMode: Text.Wrap; font.family: "Inter"; font.pointSize: 16; font.bold: true }
    }
    TextMetrics { id: wordMetrics; font.family: "Inter"; font.pointSize: 16; font.bold: true }
    Component { id: settingsSwitch; SettingsSwitch {} }
    Component { id: brandButton; BrandButton { text: "Connect with Strava"; fill: ThemeColors.stravaOrange } }
    Component { id: stat; Stat {} }
    Component { id: pageTab; PageTab { text: "Workout"; palette.windowText: "#ff0000" } }
    Component { id: calmCard; CalmCard { Item { implicitHeight: 40 } } }
    Component {
        id: pageTabBar
        PageTabBar {
            property bool secondOn: true
            model: [
                { text: "Recorded", name: "firstTab" },
                { text: "Live", name: "secondTab", enabled: secondOn, offTip: "Nobody is riding live" }
            ]
        }
    }
    Component {
        id: rowWithSlot
        SettingsRow {
            property alias slotItem: slotItem
            label: "Name"
            Item { id: slotItem; implicitWidth: 100; implicitHeight: 36 }
        }
    }
    // Dialogs mount as cards in the shell's overlay item, by its object name.
    Item {
        id: overlay
        objectName: "overlayContent"
        width: 1400
        height: 1000
    }
    Item { id: windowRoot; width: 1400; height: 1000 }
    SystemPalette { id: activePalette; colorGroup: SystemPalette.Active }
    Component { id: sensorConfigDialog; AddSensorConfigDialog { addSensorConfig: null; addSensorConfigTitle: "" } }
    Component { id: bleScanDialog; BleScanDialog { bleScan: null } }
    Component { id: videoTestDialog; DownloadTestDialog { downloadTest: null } }
    Component { id: wizardDialog; FirstRunWizard { wizard: null } }
    Component { id: signInDialog; LoginDialog { loginDialog: null } }
    Component { id: termsDialog; TermsAndConditionsDialog { tac: null } }
    Component { id: messageDialog; MessageDialog { msgbox: null } }
    Component { id: queueSummaryDialog; QueueSummaryDialog { qsum: null } }
    Component { id: createCourseDialog; CreateNewCourseDialog { cnc: null } }
    Component { id: endRunDialog; EndRunDialog { ert: null } }
    Component { id: loadCompetitorDialog; LoadCompetitorFromTcxDialog { ltcx: null } }
    Component { id: saveRideDialog; SaveRideDialog { srd: null } }
    Component { id: workoutChooserDialog; WorkoutChooserDialog { wcd: null } }
    Component {
        id: sheetWithBody
        DialogSheet {
            property alias bodyHeight: filler.implicitHeight
            width: 500
            height: 400
            Item { id: filler; Layout.fillWidth: true }
            footer: Item { Layout.fillWidth: true; implicitHeight: 40 }
        }
    }
    Component {
        id: tipScene
        Item {
            width: 600
            height: 400
            CalmToolTips {}
            Button { id: anchorButton; objectName: "anchorButton"; x: 100; y: 300; text: "x" }
        }
    }

    TestCase {
        name: "Controls"
        when: windowShown

        // The screens reach the shared quantity texts; numbers come from QML as doubles.
        function test_quantityTexts_data() {
            return [
                { tag: "minutes", text: QuantityTexts.duration(2460), expected: "41 min" },
                { tag: "hours", text: QuantityTexts.duration(3900.4), expected: "1 h 5 min" },
                { tag: "whole hours", text: QuantityTexts.duration(7200), expected: "2 h" },
                { tag: "not a number", text: QuantityTexts.duration(NaN), expected: "0 min" },
                { tag: "a running clock", text: QuantityTexts.clock(3900), expected: "1:05:00" },
                { tag: "energy", text: QuantityTexts.energy(644.5), expected: "645\u00a0kJ" },
                { tag: "one ride", text: QuantityTexts.rideCount(1), expected: "1\u00a0ride" },
                { tag: "no rides", text: QuantityTexts.rideCount(0), expected: "0\u00a0rides" },
                { tag: "two rides", text: QuantityTexts.rideCount(2), expected: "2\u00a0rides" },
                { tag: "five rides", text: QuantityTexts.rideCount(5), expected: "5\u00a0rides" },
            ]
        }

        function test_quantityTexts(data) {
            compare(data.text, data.expected)
        }

        function test_settingsButtonWidth_data() {
            return [
                { tag: "short label", text: "OK", padding: 16, width: 96 },
                { tag: "short label, dialog paddings", text: "OK", padding: 18, width: 96 },
            ]
        }

        function test_settingsButtonWidth(data) {
            const button = createTemporaryObject(settingsButton, top, { text: data.text,
                                                                      leftPadding: data.padding,
                                                                      rightPadding: data.padding })
            compare(button.implicitWidth, data.width)
            const wide = createTemporaryObject(settingsButton, top, { text: "A much longer label for an action button",
                                                                    leftPadding: data.padding, rightPadding: data.padding })
            compare(wide.implicitWidth, wide.implicitContentWidth + 2 * data.padding)
            verify(wide.implicitWidth > 96)
        }

        function test_rowStacking_data() {
            return [
                { tag: "not laid out", rowWidth: 0, stacked: false },
                { tag: "exactly fits", rowWidth: 280, stacked: false },
                { tag: "one pixel short", rowWidth: 279, stacked: true },
            ]
        }

        function test_rowStacking(data) {
            const row = createTemporaryObject(rowWithSlot, top, { width: data.rowWidth })
            compare(row.stacked, data.stacked)
            if (data.stacked)
                compare(row.implicitHeight, findChild(row, "textCol").implicitHeight + 10 + 36 + 24)
            else
                compare(row.implicitHeight, 56)
        }

        SignalSpy { id: activatedSpy; signalName: "activated" }

        function test_segmentedFitsOrDropdown_data() {
            return [
                { tag: "two short", options: ["Metric", "Imperial"], width: 300, fits: true },
                { tag: "one too long", options: ["A very very long first choice here", "Short"], width: 300, fits: false },
                { tag: "single option", options: ["Only"], width: 300, fits: false },
                { tag: "narrowed", options: ["Metric", "Imperial"], width: 80, fits: false },
                { tag: "no options", options: undefined, width: 300, fits: false },
            ]
        }

        function test_segmentedFitsOrDropdown(data) {
            const props = { controlWidth: data.width }
            if (data.options !== undefined)
                props.options = data.options
            const control = createTemporaryObject(segmented, top, props)
            compare(control.fits, data.fits)
            compare(control.implicitWidth, data.width)
        }

        function test_segmentClicks() {
            const control = createTemporaryObject(segmented, top, { options: ["One", "Two", "Three"], currentIndex: 1 })
            activatedSpy.target = control
            activatedSpy.clear()
            waitForRendering(control)
            const w = control.segmentWidth
            mouseClick(control, 3 + w * 1.5, 18)
            compare(activatedSpy.count, 0)
            mouseClick(control, 3 + w * 2.5, 18)
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], 2)
            // The caller owns the index: the control does not move it itself.
            compare(control.currentIndex, 1)
        }

        function test_spinBoxTilesAtTheirEnds_data() {
            return [
                { tag: "middle", from: 0, to: 10, value: 5, upEnd: false, downEnd: false },
                { tag: "top", from: 0, to: 10, value: 10, upEnd: true, downEnd: false },
                { tag: "bottom", from: 0, to: 10, value: 0, upEnd: false, downEnd: true },
                { tag: "single value", from: 3, to: 3, value: 3, upEnd: true, downEnd: true },
            ]
        }

        function test_spinBoxTilesAtTheirEnds(data) {
            const box = createTemporaryObject(spinBox, top, { from: data.from, to: data.to, value: data.value })
            compare(box.up.indicator.atEnd, data.upEnd)
            compare(box.down.indicator.atEnd, data.downEnd)
            compare(box.up.indicator.x, box.width - box.up.indicator.width - 3)
            compare(box.down.indicator.x, 3)
        }

        function test_progressFill_data() {
            return [
                { tag: "quarter", progress: 0.25, fill: 50 },
                { tag: "below zero", progress: -0.5, fill: 0 },
                { tag: "above one", progress: 1.7, fill: 200 },
                { tag: "not a number", progress: NaN, fill: 0 },
            ]
        }

        function test_progressFill(data) {
            const strip = createTemporaryObject(progressStrip, top, { width: 200, progress: data.progress })
            compare(findChild(strip, "fill").width, data.fill)
            strip.height = 6
            compare(strip.radius, 3)
        }

        function test_flagTooltips_data() {
            return [
                { tag: "favourite off", kind: "favorite", on: false, tip: "Add to favorites" },
                { tag: "favourite on", kind: "favorite", on: true, tip: "Remove from favorites" },
                { tag: "scheduled off", kind: "scheduled", on: false, tip: "Add to scheduled rides" },
                { tag: "scheduled on", kind: "scheduled", on: true, tip: "Remove from scheduled rides" },
                { tag: "website on", kind: "website", on: true, tip: "On the website" },
                { tag: "unknown kind", kind: "other", on: true, tip: "Remove from favorites" },
            ]
        }

        function test_flagTooltips(data) {
            const button = createTemporaryObject(flagButton, top, { kind: data.kind, on: data.on })
            compare(button.tipText, data.tip)
            compare(button.implicitWidth, 30)
        }

        SignalSpy { id: pickSpy; signalName: "pickTheme" }

        function test_themeRowCurrent_data() {
            return [
                { tag: "both empty", id: "", current: "", isCurrent: true },
                { tag: "same", id: "dark_slate", current: "dark_slate", isCurrent: true },
                { tag: "case differs", id: "Dark_Slate", current: "dark_slate", isCurrent: false },
            ]
        }

        function test_themeRowCurrent(data) {
            const row = createTemporaryObject(themeItem, top, { themeId: data.id, currentId: data.current })
            compare(row.isCurrent, data.isCurrent)
            pickSpy.target = row
            pickSpy.clear()
            row.triggered()
            compare(pickSpy.count, 1)
            compare(pickSpy.signalArguments[0][0], data.id)
        }

        function test_dropdownPopup_data() {
            return [
                { tag: "narrow box", width: 120, popupWidth: 200 },
                { tag: "wide box", width: 260, popupWidth: 260 },
            ]
        }

        function test_dropdownPopup(data) {
            const box = createTemporaryObject(comboBox, top, { width: data.width, model: ["A", "B", "C"], currentIndex: 1 })
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            compare(box.popup.width, data.popupWidth)
            compare(box.popup.x, 0)
            compare(box.popup.y, box.height + 4)
            box.popup.close()
            box.enabled = false
            compare(box.opacity, 0.45)
        }

        function test_primaryButtonSizes() {
            compare(createTemporaryObject(primaryButton, top, { text: "Go" }).implicitHeight, 34)
            const big = createTemporaryObject(primaryButton, top, { text: "Go", big: true })
            compare(big.implicitHeight, 64)
            compare(big.font.pointSize, 21)
            verify(big.font.bold)
        }

        function contrast(a, b) {
            const lum = c => {
                const ch = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
                return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b)
            }
            const la = lum(a), lb = lum(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }

        // A button that cannot be pressed must not read like one that can:
        // its label fades against its ground, where a live one stands out.
        function test_primaryButtonReadsOffWhenDisabled() {
            const live = createTemporaryObject(primaryButton, top, { text: "Choose a Ride" })
            const off = createTemporaryObject(primaryButton, top, { text: "Choose a Ride", enabled: false })
            const liveRatio = contrast(live.contentItem.color, live.background.color)
            const offRatio = contrast(off.contentItem.color, off.background.color)
            verify(offRatio < 3.0 && offRatio < liveRatio,
                   "disabled label reads at " + offRatio.toFixed(2) + ":1, enabled at " + liveRatio.toFixed(2) + ":1")
        }

        // A wrapped title keeps a hyphenated word whole: "Demo Spin-ups" too
        // wide for its line reads "Demo" over "Spin-ups", never "Demo Spin-"
        // over "ups"; the name itself reads as before.
        function test_hyphenatedNamesWrapWhole() {
            const label = createTemporaryObject(nameLabel, top, { text: Names.unbroken("Demo Spin-ups") })
            wordMetrics.text = "Demo Spin-"
            label.width = Math.ceil(wordMetrics.advanceWidth) + 4
            waitForRendering(label)
            compare(label.lineCount, 2)
            wordMetrics.text = "Spin-ups"
            fuzzyCompare(label.contentWidth, wordMetrics.advanceWidth, 2)
            compare(label.text.replace(/\u2060/g, ""), "Demo Spin-ups")
            compare(Names.unbroken("Over-Under - Long"), "Over-\u2060Under - Long")
            compare(Names.unbroken(undefined), "")
        }

        // Tab's focus shows as a ring around the button; a click's does not.
        function test_focusRingShowsKeyboardFocus_data() {
            return [
                { tag: "settings button", component: settingsButton },
                { tag: "accent settings button", component: settingsButton, accent: true },
                { tag: "primary button", component: primaryButton },
                { tag: "soft button", component: softButton },
                { tag: "partner button", component: brandButton },
                { tag: "dropdown", component: comboBox },
                { tag: "switch", component: settingsSwitch }
            ]
        }
        function test_focusRingShowsKeyboardFocus(data) {
            const other = createTemporaryObject(settingsButton, top, { text: "Other", y: 200 })
            const button = createTemporaryObject(data.component, top, { x: 20, y: 20 })
            if (button.text !== undefined)
                button.text = "Go"
            if (data.accent)
                button.accent = true
            const ring = findChild(button, "focusRing")
            verify(ring)
            button.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(() => button.activeFocus)
            verify(ring.visible, "no ring with Tab's focus")
            verify(ring.width > ring.parent.width && ring.height > ring.parent.height, "the ring lies inside the button")
            other.forceActiveFocus(Qt.TabFocusReason)
            verify(!ring.visible, "a ring without the focus")
            mouseClick(button)
            tryVerify(() => button.activeFocus)
            verify(!ring.visible, "a ring after a click")
        }

        // Disabled, a partner's button looks as any disabled button does: the
        // same tile and the same dimmed words, not its own colour paled under
        // words that still look live.
        function test_disabledButtonsLookAlike_data() {
            return [
                { tag: "Strava", fill: ThemeColors.fillUnderText(ThemeColors.stravaOrange) },
                { tag: "TrainingPeaks", fill: ThemeColors.fillUnderText(ThemeColors.trainingPeaksBlue) },
                { tag: "Google", fill: ThemeColors.googleBlue }
            ]
        }
        function test_disabledButtonsLookAlike(data) {
            const reference = createTemporaryObject(settingsButton, top, { text: "Save", accent: true, enabled: false })
            const partner = createTemporaryObject(brandButton, top, { fill: data.fill, enabled: false })
            const label = findChild(partner, "brandButtonText")
            const block = findChild(partner, "brandButtonBlock")
            verify(Qt.colorEqual(label.color, reference.contentItem.color),
                   "label " + label.color + ", a disabled button's " + reference.contentItem.color)
            verify(Qt.colorEqual(block.color, reference.background.color),
                   "tile " + block.color + ", a disabled button's " + reference.background.color)
            compare(partner.opacity, 1)
            const live = createTemporaryObject(brandButton, top, { fill: data.fill })
            verify(Qt.colorEqual(findChild(live, "brandButtonText").color, "white"))
            verify(Qt.colorEqual(findChild(live, "brandButtonBlock").color, data.fill))
        }

        function paintedPixels(item) {
            const image = grabImage(item)
            let count = 0
            for (let x = 0; x < image.width; ++x)
                for (let y = 0; y < image.height; ++y)
                    if (Qt.colorEqual(image.pixel(x, y), "#0000ff"))
                        ++count
            return count
        }

        function test_dialogSheet_data() {
            return [
                { tag: "sensor configuration", dialog: sensorConfigDialog },
                { tag: "Bluetooth test", dialog: bleScanDialog },
                { tag: "video settings test", dialog: videoTestDialog },
                { tag: "first-run wizard", dialog: wizardDialog },
                { tag: "sign-in", dialog: signInDialog },
                { tag: "terms", dialog: termsDialog },
                { tag: "message", dialog: messageDialog },
                { tag: "queue summary", dialog: queueSummaryDialog },
                { tag: "new course", dialog: createCourseDialog },
                { tag: "end of ride", dialog: endRunDialog },
                { tag: "competitor file", dialog: loadCompetitorDialog },
                { tag: "saving the ride", dialog: saveRideDialog },
                { tag: "workout chooser", dialog: workoutChooserDialog },
            ]
        }

        // Every dialog draws the one sheet: a card with radius and border in
        // the shell's overlay, the whole window in a window of its own, and the
        // theme's palette with the link colours for its controls either way.
        function test_dialogSheet(data) {
            const roles = ["window", "windowText", "base", "alternateBase", "text", "button", "buttonText",
                           "light", "midlight", "mid", "dark", "shadow", "highlight", "highlightedText"]
            for (const host of [overlay, windowRoot]) {
                const sheet = createTemporaryObject(data.dialog, host, { width: 900, height: 700 })
                verify(sheet)
                const card = host === overlay
                compare(sheet.radius, card ? 22 : 0)
                compare(sheet.border.width, card ? 1 : 0)
                if (card) {
                    const edge = sheet.border.color
                    compare(String(Qt.rgba(edge.r, edge.g, edge.b, 1)), String(activePalette.windowText))
                    fuzzyCompare(edge.a, 0.09, 0.005)
                }
                compare(String(sheet.color), String(activePalette.window))
                for (const role of roles)
                    compare(String(sheet.palette[role]), String(activePalette[role]), role)
                compare(String(sheet.palette.brightText), String(ThemeColors.brightText))
                compare(String(sheet.palette.link), String(ThemeColors.link))
                compare(String(sheet.palette.linkVisited), String(ThemeColors.linkVisited))
            }
        }

        // A body taller than its room scrolls with its bar in sight, and the
        // footer stays below it; a body that fits shows no bar.
        function test_dialogBodyScrollBar_data() {
            return [
                { tag: "fits", bodyHeight: 100, bar: ScrollBar.AlwaysOff },
                { tag: "taller than the sheet", bodyHeight: 1200, bar: ScrollBar.AlwaysOn },
            ]
        }

        function test_dialogBodyScrollBar(data) {
            const sheet = createTemporaryObject(sheetWithBody, windowRoot, { bodyHeight: data.bodyHeight })
            const bar = sheet.scrollView.ScrollBar.vertical
            tryCompare(bar, "policy", data.bar)
            compare(bar.visible, data.bar === ScrollBar.AlwaysOn)
            compare(sheet.footerItem.y + sheet.footerItem.height, sheet.height - sheet.bottomPadding)
            verify(sheet.scrollView.y + sheet.scrollView.height <= sheet.footerItem.y - sheet.footerGap)
            compare(sheet.fittingHeight, 2 * sheet.pad + data.bodyHeight + sheet.footerGap + 40)
        }

        function test_navIconDrawsKnownKindsOnly() {
            const icon = createTemporaryObject(navIcon, top, { kind: "nothing", color: "#0000ff" })
            waitForRendering(icon)
            compare(paintedPixels(icon), 0)
            icon.kind = "home"
            tryVerify(() => paintedPixels(icon) > 20)
        }

        // Tooltip texts may carry outside words: they are never read as HTML.
        function test_calmTooltipIsPlainAndCapped() {
            const scene = createTemporaryObject(tipScene, top)
            const button = findChild(scene, "anchorButton")
            const tip = button.ToolTip.toolTip
            button.ToolTip.show("Signed in as <b>Anna</b> — Account")
            tryCompare(tip, "opened", true)
            compare(tip.contentItem.textFormat, Text.PlainText)
            compare(tip.width, tip.contentItem.implicitWidth + 20)
            button.ToolTip.show("A very long explanation ".repeat(20))
            tryCompare(tip, "width", 420)
            button.ToolTip.hide()
        }

        function ink(alpha) {
            return Qt.rgba(activePalette.windowText.r, activePalette.windowText.g, activePalette.windowText.b, alpha)
        }

        // Text keeps its colour in eight bits a channel.
        function sameColor(a, b) {
            const x = Qt.tint(a, "transparent"), y = Qt.tint(b, "transparent")
            return Math.abs(x.r - y.r) < 0.005 && Math.abs(x.g - y.g) < 0.005 && Math.abs(x.b - y.b) < 0.005
                && Math.abs(x.a - y.a) < 0.005
        }

        // The variants of the pages' soft button: its block, its text and its focus ring.
        function test_softButtonVariants_data() {
            return [
                { tag: "plain", props: {}, block: ink(0.08), text: activePalette.windowText, opacity: 1, padding: 16, ring: 2 },
                { tag: "plain, disabled", props: { enabled: false }, block: ink(0.08), text: activePalette.windowText,
                  opacity: 0.45, padding: 16, ring: 2 },
                { tag: "ghost", props: { ghost: true }, block: "transparent", text: ThemeColors.mutedText, opacity: 1, padding: 10, ring: 2 },
                { tag: "filled", props: { fill: "#2f9e44" }, block: "#2f9e44", text: "white", opacity: 1, padding: 16, ring: 2 },
                { tag: "filled, own text colour", props: { fill: "#2f9e44", textColor: "#ffd43b" }, block: "#2f9e44",
                  text: "#ffd43b", opacity: 1, padding: 16, ring: 2 },
                { tag: "quiet", props: { quiet: true }, block: ink(0.08), text: activePalette.windowText, opacity: 1,
                  padding: 16, ring: 1 },
                { tag: "quiet, disabled", props: { quiet: true, enabled: false }, block: ink(0.045), text: ink(0.45),
                  opacity: 1, padding: 16, ring: 1 },
                { tag: "page's own disabled colours", props: { enabled: false, disabledColor: "#101010", disabledTextColor: "#202020" },
                  block: "#101010", text: "#202020", opacity: 1, padding: 16, ring: 2 },
            ]
        }

        function test_softButtonVariants(data) {
            const button = createTemporaryObject(softButton, top, data.props)
            const block = findChild(button, "softButtonBlock")
            const label = findChild(button, "softButtonText")
            verify(sameColor(block.color, data.block), "block " + block.color)
            verify(sameColor(label.color, data.text), "text " + label.color)
            compare(button.contentItem.opacity, data.opacity)
            compare(button.leftPadding, data.padding)
            compare(button.rightPadding, data.padding)
            compare(button.focusWidth, data.ring)
            compare(label.textFormat, Text.PlainText)
        }

        // A page's measures reach the button; a glyph stands before the word.
        function test_softButtonMeasures() {
            const button = createTemporaryObject(softButton, top, { implicitHeight: 42, leftPadding: 18, rightPadding: 18, radius: 12 })
            compare(button.height, 42)
            compare(findChild(button, "softButtonBlock").radius, 12)
            compare(button.implicitWidth, button.implicitContentWidth + 36)
            const plainWidth = button.implicitWidth
            button.glyph = "\ueb0f"
            tryVerify(() => button.implicitWidth > plainWidth)
        }

        // A figure's caption under or over its value; the unit on the value's baseline.
        function test_statCaptionAndUnit_data() {
            return [
                { tag: "caption under", labelFirst: false, unit: "km" },
                { tag: "caption over", labelFirst: true, unit: "km" },
                { tag: "no unit", labelFirst: false, unit: "" },
                { tag: "empty value keeps its line", labelFirst: true, unit: "", value: "" },
            ]
        }

        function test_statCaptionAndUnit(data) {
            const figure = createTemporaryObject(stat, top, { value: data.value === undefined ? "42.5" : data.value,
                                                              unit: data.unit, label: "Distance",
                                                              labelFirst: data.labelFirst })
            const value = findChild(figure, "statValue")
            const unit = findChild(figure, "statUnit")
            const caption = findChild(figure, "statCaption")
            const valueLine = value.parent
            tryVerify(() => valueLine.height > 0 && caption.height > 0)
            if (data.labelFirst)
                verify(caption.y + caption.height <= valueLine.y)
            else
                verify(valueLine.y + valueLine.height <= caption.y)
            compare(unit.visible, data.unit !== "")
            if (unit.visible) {
                compare(unit.y + unit.baselineOffset, value.y + value.baselineOffset)
                verify(unit.x >= value.x + value.implicitWidth)
            }
        }

        // A watt reads as a capital beside its value ("260 W", not "260 w"):
        // its ink stands taller than the value's lower-case letters. A unit
        // of small letters stays small.
        function test_statUnitReadsAsWritten_data() {
            return [
                { tag: "watts", unit: "W", capital: true },
                { tag: "watts per kilogram", unit: "W/kg", capital: false },
                { tag: "hours", unit: "h", capital: false },
            ]
        }

        function test_statUnitReadsAsWritten(data) {
            const figure = createTemporaryObject(stat, top, { value: "260", unit: data.unit, valueSize: 9,
                                                              unitSize: 0.5, label: "Hardest effort" })
            const value = findChild(figure, "statValue")
            const unit = findChild(figure, "statUnit")
            const ink = Qt.createQmlObject("import QtQuick; FontMetrics {}", figure)
            ink.font = unit.font
            const letter = Qt.createQmlObject("import QtQuick; FontMetrics {}", figure)
            letter.font = value.font
            const unitInk = ink.tightBoundingRect(data.unit.replace(/[^A-Z]/g, "") || data.unit).height
            if (data.capital)
                verify(unitInk > letter.xHeight, unitInk + " px of \"" + data.unit + "\" beside a value whose lower case is "
                       + letter.xHeight + " px")
            else
                verify(unit.font.pointSize < value.font.pointSize)
        }

        // Given a width, a long value ends in an ellipsis and its unit stays inside.
        function test_statFillsAndElides() {
            const figure = createTemporaryObject(stat, top, { value: "A very long figure that cannot fit", unit: "km",
                                                              fill: true, width: 120 })
            const value = findChild(figure, "statValue")
            const unit = findChild(figure, "statUnit")
            tryVerify(() => value.truncated)
            verify(unit.x + unit.width <= figure.width + 1)
        }

        function test_pageTabLineWhileCurrent_data() {
            return [
                { tag: "current", current: true },
                { tag: "not current", current: false },
            ]
        }

        function test_pageTabLineWhileCurrent(data) {
            const tab = createTemporaryObject(pageTab, top, { current: data.current })
            compare(findChild(tab, "currentLine").visible, data.current)
            // In the theme's colours, whatever palette the page hands its controls.
            const ink = activePalette.windowText
            verify(sameColor(tab.contentItem.color, data.current ? ink : ThemeColors.faintText),
                   "text " + tab.contentItem.color)
            compare(tab.Accessible.role, Accessible.PageTab)
        }

        // The count stands after the word, clear of it, and widens the tab by itself.
        function test_pageTabCountAfterTheWord() {
            const plain = createTemporaryObject(pageTab, top)
            const counted = createTemporaryObject(pageTab, top, { count: "12" })
            const pill = findChild(counted, "countPill")
            verify(!findChild(plain, "countPill").visible)
            verify(pill.visible)
            compare(counted.implicitWidth, plain.implicitWidth + 8 + pill.width)
            verify(counted.contentItem.x + counted.contentItem.implicitWidth + 8 <= pill.x)
        }

        function test_pageTabBarOpensTheClickedTab() {
            const bar = createTemporaryObject(pageTabBar, top)
            const second = findChild(bar, "secondTab")
            verify(second)
            compare(second.text, "Live")
            mouseClick(second)
            compare(bar.currentIndex, 1)
            verify(second.current)
            verify(!findChild(bar, "firstTab").current)
        }

        // The open tab goes off: the row opens its first.
        function test_pageTabBarLeavesATabTurnedOff_data() {
            return [
                { tag: "its condition turns false", rebuild: false },
                { tag: "a new list", rebuild: true },
            ]
        }

        function test_pageTabBarLeavesATabTurnedOff(data) {
            const bar = createTemporaryObject(pageTabBar, top)
            bar.currentIndex = 1
            if (data.rebuild)
                bar.model = [{ text: "Recorded" }, { text: "Live", name: "secondTab", enabled: false }]
            else
                bar.secondOn = false
            compare(bar.currentIndex, 0)
            verify(!findChild(bar, "secondTab").enabled)
        }

        function test_calmCardPads_data() {
            return [
                { tag: "page default", pad: 22 },
                { tag: "roomy", pad: 28 },
                { tag: "bare", pad: 0 },
            ]
        }

        function test_calmCardPads(data) {
            const card = createTemporaryObject(calmCard, top, { pad: data.pad, width: 300 })
            compare(card.implicitHeight, 40 + 2 * data.pad)
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import velomira
import "../../FocusStops.js" as FocusStops

// The keyboard all the way through the shared controls and the first-run
// wizard: Tab from a field before them reaches every one of their stops in
// reading order, each showing the module's ring where a rider sees it, and
// the next Tab leaves them for the field after.
Item {
    id: top
    width: 900
    height: 760

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    Rectangle { anchors.fill: parent; color: pal.window }

    TextInput { id: before; objectName: "before"; width: 20; height: 10; activeFocusOnTab: true }
    Item {
        id: slot
        x: 40
        y: 40
        width: 820
        height: 680
    }
    TextInput { id: after; objectName: "after"; y: 740; width: 20; height: 10; activeFocusOnTab: true }

    Component { id: settingsButton; SettingsButton { text: "Cancel" } }
    Component { id: accentButton; SettingsButton { text: "Save"; accent: true } }
    Component { id: primaryButton; PrimaryButton { text: "Start ride" } }
    Component { id: softButton; SoftButton { text: "Add"; glyph: "+" } }
    Component { id: quietSoftButton; SoftButton { text: "Configure"; quiet: true } }
    Component {
        id: partnerButton
        BrandButton { text: "Connect with Strava"; fill: ThemeColors.fillUnderText(ThemeColors.stravaOrange) }
    }
    Component { id: flags; Row { spacing: 8; RideFlagButton { kind: "favorite" } RideFlagButton { kind: "scheduled"; on: true } } }
    Component { id: dropdown; PrefComboBox { model: ["One", "Two"] } }
    Component { id: settingsSwitch; SettingsSwitch { text: "Show the map" } }
    Component { id: segments; SettingsSegmented { options: ["Off", "Street", "Satellite"]; controlWidth: 300 } }
    Component { id: tabs; PageTabBar { model: [{ text: "Recorded", name: "a" }, { text: "Live", name: "b" }] } }
    Component { id: checkBox; PrefCheckBox { text: "Downloaded only" } }
    Component { id: radioButton; PrefRadioButton { text: "Metric" } }
    Component { id: slider; PrefSlider { width: 300; from: 0; to: 10; value: 4 } }
    Component { id: rangeSlider; PrefRangeSlider { width: 300; from: 0; to: 100; first.value: 20; second.value: 70 } }
    Component {
        id: filterSliders
        Column {
            spacing: 12
            PrefRangeSlider { objectName: "elevation"; width: 300; from: 0; to: 1000; first.value: 0; second.value: 1000 }
            PrefRangeSlider { objectName: "rideTime"; width: 300; from: 0; to: 7200; first.value: 600; second.value: 3600 }
        }
    }
    Component { id: wizard; FirstRunWizard { wizard: null; width: 820; height: 680 } }

    TestCase {
        name: "FocusStops"
        when: windowShown

        function inside(item, scene) {
            for (let p = item; p; p = p.parent)
                if (p === scene)
                    return true
            return false
        }

        // Tabs from the field before `scene` through `count` stops, checking each, then to the field after.
        function walk(scene, count) {
            const window = top.Window.window
            before.forceActiveFocus(Qt.TabFocusReason)
            const stops = []
            for (let i = 0; i < count; ++i) {
                keyClick(Qt.Key_Tab)
                const item = window.activeFocusItem
                verify(inside(item, scene), "stop " + (i + 1) + " is " + item + ", outside the controls")
                verify(stops.indexOf(item) < 0, "stop " + (i + 1) + " comes round again")
                waitForRendering(top)
                const fault = FocusStops.ringFault(item, pal.window, grabImage(top), top)
                compare(fault, "", "stop " + (i + 1) + " (" + (item.text || item.objectName || item) + ")")
                stops.push(item)
            }
            keyClick(Qt.Key_Tab)
            compare(window.activeFocusItem, after, "a stop beyond the " + count + " expected")
            return stops
        }

        function test_sharedControlsShowTheRing_data() {
            return [
                { tag: "settings button", component: settingsButton, stops: 1 },
                { tag: "accent settings button", component: accentButton, stops: 1 },
                { tag: "primary button", component: primaryButton, stops: 1 },
                { tag: "soft button", component: softButton, stops: 1 },
                { tag: "quiet soft button", component: quietSoftButton, stops: 1 },
                { tag: "partner button", component: partnerButton, stops: 1 },
                { tag: "ride flags", component: flags, stops: 2 },
                { tag: "dropdown", component: dropdown, stops: 1 },
                { tag: "switch", component: settingsSwitch, stops: 1 },
                { tag: "segments", component: segments, stops: 3 },
                { tag: "page tabs", component: tabs, stops: 2 },
                { tag: "check box", component: checkBox, stops: 1 },
                { tag: "radio button", component: radioButton, stops: 1 },
                { tag: "slider", component: slider, stops: 1 },
            ]
        }
        function test_sharedControlsShowTheRing(data) {
            const scene = createTemporaryObject(data.component, slot)
            verify(scene)
            walk(scene, data.stops)
        }

        // Each handle of a range is a stop of its own, first the low one;
        // the arrows move the handle that shows the ring.
        function test_rangeHandlesShowTheRing_data() {
            return [
                { tag: "one range", component: rangeSlider, handles: 2 },
                { tag: "the filter bar's ranges in a column", component: filterSliders, handles: 4 },
            ]
        }
        function test_rangeHandlesShowTheRing(data) {
            const scene = createTemporaryObject(data.component, slot)
            const stops = walk(scene, data.handles)
            for (let i = 0; i < stops.length; ++i) {
                const range = stops[i].parent
                const handle = i % 2 === 0 ? range.first : range.second
                compare(stops[i], handle.handle, "stop " + (i + 1) + " is not the " + (i % 2 === 0 ? "low" : "high") + " handle")
            }
            before.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            const range = stops[1].parent
            const low = range.first.value, high = range.second.value
            keyClick(Qt.Key_Left)
            verify(range.second.value < high, "Left moves the high handle")
            compare(range.first.value, low)
        }

        // The wizard's own buttons on its pages, in the order they read:
        // the page's button, then Cancel, Back and Next (Finish on the last).
        function test_wizardButtonsShowTheRing_data() {
            return [
                { tag: "sensors page", page: 2, texts: ["Configure Sensors…", "Cancel", "Back", "Next"] },
                { tag: "network page", page: 3, texts: ["Run Test…", "Cancel", "Back", "Next"] },
                { tag: "last page", page: 5, texts: ["Cancel", "Back", "Finish"] },
            ]
        }
        function test_wizardButtonsShowTheRing(data) {
            const sheet = createTemporaryObject(wizard, slot, { currentPage: data.page })
            verify(sheet)
            const stops = walk(sheet, data.texts.length)
            compare(stops.map(s => s.text), data.texts)
        }

        // A scrolled list follows the keyboard: the stop Tab reaches comes
        // into sight, and a stop already in sight leaves the view alone.
        Component {
            id: longPage
            Flickable {
                id: flick
                width: 400
                height: 200
                clip: true
                contentHeight: column.height
                property alias column: column
                Column {
                    id: column
                    spacing: 60
                    Repeater {
                        model: 8
                        SettingsButton { text: "Card " + index }
                    }
                }
                FocusInView { flickable: flick; within: column; margin: 10 }
            }
        }
        function test_viewScrollsToTheStop() {
            const page = createTemporaryObject(longPage, slot)
            const window = top.Window.window
            before.forceActiveFocus(Qt.TabFocusReason)
            // The first two cards are in sight: nothing moves.
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            compare(window.activeFocusItem.text, "Card 1")
            compare(page.contentY, 0)
            for (let i = 2; i < 8; ++i) {
                keyClick(Qt.Key_Tab)
                const item = window.activeFocusItem
                compare(item.text, "Card " + i)
                const y = item.mapToItem(page, 0, 0).y
                verify(y >= 0 && y + item.height <= page.height, item.text + " out of sight at " + y)
            }
            verify(page.contentY > 0)
            // Back to the top card: the view follows up.
            for (let i = 0; i < 7; ++i)
                keyClick(Qt.Key_Backtab)
            compare(window.activeFocusItem.text, "Card 0")
            compare(page.contentY, 0)
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The keyboard focus on each kind of control, as Tab leaves it: the one named
// by `focused` holds it, the others stand beside it for comparison.
CataloguePage {
    id: page
    property string focused: "save"
    width: 760
    height: 260

    // The item that holds the focus; a row of segments or tabs is held by its first.
    function pick() {
        const named = { quiet: quiet, save: save, primary: primary, soft: soft, partner: partner, check: check,
                        radio: radio, slider: slider, "range-handle": range.second.handle, flag: flag }
        return focused === "segment" ? segments.nextItemInFocusChain(true)
             : focused === "tab" ? tabs.nextItemInFocusChain(true) : named[focused]
    }
    property Item holder: null
    // A control's own visual focus, or an item's focus where it has none.
    readonly property bool shown: holder !== null && holder.activeFocus
                                  && (holder.visualFocus === undefined || holder.visualFocus)
    // The window takes the keyboard once it is active; until the target shows
    // Tab's focus, the focus is handed on again, as a Tab from its neighbour.
    Timer {
        interval: 40
        repeat: true
        running: !page.shown
        onTriggered: {
            page.Window.window.requestActivate()
            page.focused === "quiet" ? save.forceActiveFocus() : quiet.forceActiveFocus()
            page.holder = page.pick()
            page.holder.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    ColumnLayout {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 28
        RowLayout {
            spacing: 18
            SettingsButton { id: quiet; text: "Cancel" }
            SettingsButton { id: save; text: "Save"; accent: true }
            PrimaryButton { id: primary; text: "Start ride" }
            SoftButton { id: soft; text: "Add"; glyph: "+" }
            BrandButton {
                id: partner
                text: "Connect with Strava"
                implicitWidth: 220
                implicitHeight: 48
                fill: ThemeColors.fillUnderText(ThemeColors.stravaOrange)
            }
        }
        RowLayout {
            spacing: 18
            PrefCheckBox { id: check; text: "Downloaded only"; checked: true }
            PrefRadioButton { id: radio; text: "Metric"; checked: true }
            SettingsSegmented {
                id: segments
                options: ["Off", "Street"]
                controlWidth: 160
                currentIndex: 1
            }
            PageTabBar {
                id: tabs
                model: [{ text: "Recorded", name: "a" }, { text: "Live", name: "b" }]
            }
        }
        RowLayout {
            spacing: 18
            PrefSlider { id: slider; Layout.preferredWidth: 180; from: 0; to: 10; value: 4 }
            PrefRangeSlider { id: range; Layout.preferredWidth: 220; from: 0; to: 100; first.value: 20; second.value: 70 }
            RideFlagButton { id: flag; kind: "favorite"; on: true }
        }
    }
}

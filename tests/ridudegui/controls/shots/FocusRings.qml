import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The keyboard focus on each kind of button, as Tab leaves it: the one named
// by `focused` holds it, the others stand beside it for comparison.
CataloguePage {
    id: page
    property string focused: "save"
    width: 760
    height: 150

    readonly property var target: focused === "quiet" ? quiet : focused === "primary" ? primary
                                    : focused === "soft" ? soft : focused === "partner" ? partner : save
    // The window takes the keyboard once it is active; until the target shows
    // Tab's focus, the focus is handed on again, as a Tab from its neighbour.
    Timer {
        interval: 40
        repeat: true
        running: !page.target.visualFocus
        onTriggered: {
            page.Window.window.requestActivate()
            page.focused === "quiet" ? save.forceActiveFocus() : quiet.forceActiveFocus()
            page.target.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    RowLayout {
        anchors.verticalCenter: parent.verticalCenter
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
}

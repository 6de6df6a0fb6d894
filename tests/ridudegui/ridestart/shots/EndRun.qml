import QtQuick
import velomira

// The end-of-ride dialog at its opening size; with `tabTo`, Tab has taken the
// focus to that footer button (its object name).
EndRunDialog {
    id: dialog
    property string tabTo: ""

    function footerButton(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === dialog.tabTo)
                return child
            const found = footerButton(child)
            if (found)
                return found
        }
        return null
    }

    // The window takes the keyboard once it is active: until then the focus
    // is handed to the button again, as a Tab would.
    Timer {
        interval: 40
        repeat: true
        running: dialog.tabTo !== ""
        onTriggered: {
            const button = dialog.footerButton(dialog)
            if (!button || button.visualFocus) {
                running = false
                return
            }
            dialog.Window.window.requestActivate()
            button.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}

import QtQuick
import velomira

// The end-of-ride dialog at its opening size; with `tabTo`, Tab has taken the
// focus to that footer stop (its object name): a button, a star or the favourite.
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
            // A star has no visual focus of its own: its focus is Tab's.
            if (!button || (button.visualFocus === undefined ? button.activeFocus : button.visualFocus)) {
                running = false
                return
            }
            dialog.Window.window.requestActivate()
            button.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}

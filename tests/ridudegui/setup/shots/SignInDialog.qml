import QtQuick
import velomira

// The sign-in dialog at its own size, as in a window of its own, or in a
// window of the height it opens with at start-up.
LoginDialog {
    id: dialog
    property int windowHeight: 0
    property bool opened: false
    width: 460
    height: windowHeight > 0 ? windowHeight : Math.max(340, implicitHeight)

    // Opened as the shell opens it: the dialog is handed the focus, which it
    // passes to its first control. The window takes the keyboard once it is
    // active, so the focus is handed again until it has moved on.
    Timer {
        interval: 40
        repeat: true
        running: dialog.opened
        onTriggered: {
            if (dialog.firstStop.activeFocus) {
                running = false
                return
            }
            dialog.Window.window.requestActivate()
            dialog.forceActiveFocus()
        }
    }
}

import QtQuick
import velomira

// The message dialog as the root of a window of its own.
MessageDialog {
    id: box
    width: implicitWidth
    height: implicitHeight
    // Drawn once the window has the focus, as a rider's window has it when a
    // box opens: the default button then wears the accent.
    readonly property bool shotReady: Window.active
    Component.onCompleted: Qt.callLater(() => { if (box.Window.window) box.Window.window.requestActivate() })
}

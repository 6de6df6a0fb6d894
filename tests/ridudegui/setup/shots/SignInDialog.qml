import QtQuick
import velomira

// The sign-in dialog at its own size, as in a window of its own, or in a
// window of the height it opens with at start-up.
LoginDialog {
    property int windowHeight: 0
    width: 460
    height: windowHeight > 0 ? windowHeight : Math.max(340, implicitHeight)
}

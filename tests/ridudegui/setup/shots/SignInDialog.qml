import QtQuick
import velomira

// The sign-in dialog at its own size, as in a window of its own.
LoginDialog {
    width: 460
    height: Math.max(340, implicitHeight)
}

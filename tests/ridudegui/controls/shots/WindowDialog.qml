import QtQuick
import velomira

// The message dialog as the root of a window of its own.
MessageDialog {
    width: implicitWidth
    height: implicitHeight
}

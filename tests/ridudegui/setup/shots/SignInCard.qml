import QtQuick
import QtQuick.Controls
import velomira

// The sign-in dialog as a card in a stand-in of the shell's overlay, as the
// Account pane opens it, in a window of the size given.
CataloguePage {
    id: scene
    required property LoginDialogBackend loginDialog
    property int windowWidth: 760
    property int windowHeight: 560
    pad: 0
    width: windowWidth
    height: windowHeight

    Item {
        objectName: "overlayContent"
        anchors.fill: parent

        Rectangle { anchors.fill: parent; color: "#000000"; opacity: 0.35 }

        LoginDialog {
            objectName: "loginDialog"
            loginDialog: scene.loginDialog
            // As the shell bounds a card: within its overlay, less a margin.
            width: Math.min(implicitWidth, Math.max(200, parent.width - 48))
            height: Math.min(implicitHeight, parent.height - 48)
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
        }
    }
}

import QtQuick
import QtQuick.Controls
import velomira

// The message dialog as a card in a stand-in of the shell's overlay.
CataloguePage {
    id: page
    required property MessageBoxModel msgbox
    pad: 0
    width: 640
    height: Math.max(360, card.height + 80)
    // Drawn once the window has the focus, as a rider's window has it when a
    // box opens: the default button then wears the accent.
    readonly property bool shotReady: Window.active
    Component.onCompleted: Qt.callLater(() => { if (page.Window.window) page.Window.window.requestActivate() })

    Item {
        objectName: "overlayContent"
        anchors.fill: parent

        Rectangle { anchors.fill: parent; color: "#000000"; opacity: 0.35 }

        MessageDialog {
            id: card
            msgbox: page.msgbox
            width: implicitWidth
            height: implicitHeight
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
        }
    }
}

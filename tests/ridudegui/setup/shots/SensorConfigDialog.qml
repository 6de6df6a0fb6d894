import QtQuick
import QtQuick.Controls
import velomira

// The sensor configuration dialog as a card in a stand-in of the shell's overlay.
CataloguePage {
    id: scene
    required property AddSensorConfigDialogBackend addSensorConfig
    required property string addSensorConfigTitle
    property int overlayHeight: 900
    property bool opened: false
    pad: 0
    width: 760
    height: overlayHeight

    Item {
        objectName: "overlayContent"
        anchors.fill: parent

        Rectangle { anchors.fill: parent; color: "#000000"; opacity: 0.35 }

        AddSensorConfigDialog {
            id: dialog
            addSensorConfig: scene.addSensorConfig
            addSensorConfigTitle: scene.addSensorConfigTitle
            width: implicitWidth
            height: Math.min(implicitHeight, parent.height - 48)
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
        }
    }

    // Opened as the shell opens it: the dialog is handed the focus, which it
    // passes to its first control. The window takes the keyboard once it is
    // active, so the focus is handed again until it has moved on.
    Timer {
        interval: 40
        repeat: true
        running: scene.opened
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

import QtQuick
import QtQuick.Controls
import velomira

// The sensor configuration dialog as a card in a stand-in of the shell's overlay.
CataloguePage {
    id: scene
    required property AddSensorConfigDialogBackend addSensorConfig
    required property string addSensorConfigTitle
    property int overlayHeight: 900
    pad: 0
    width: 760
    height: overlayHeight

    Item {
        objectName: "overlayContent"
        anchors.fill: parent

        Rectangle { anchors.fill: parent; color: "#000000"; opacity: 0.35 }

        AddSensorConfigDialog {
            addSensorConfig: scene.addSensorConfig
            addSensorConfigTitle: scene.addSensorConfigTitle
            width: implicitWidth
            height: Math.min(implicitHeight, parent.height - 48)
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
        }
    }
}

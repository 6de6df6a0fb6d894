import QtQuick
import QtQuick.Controls
import velomira

// The Bluetooth test bench as a card in a stand-in of the shell's overlay.
CataloguePage {
    id: scene
    required property BleScanDialogBackend bleScan
    property int overlayWidth: 760
    property int overlayHeight: 820
    pad: 0
    width: overlayWidth
    height: overlayHeight

    Item {
        objectName: "overlayContent"
        anchors.fill: parent

        Rectangle { anchors.fill: parent; color: "#000000"; opacity: 0.35 }

        BleScanDialog {
            bleScan: scene.bleScan
            width: implicitWidth
            height: Math.min(implicitHeight, parent.height - 48)
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
        }
    }
}

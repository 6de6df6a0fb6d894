import QtQuick
import QtQuick.Controls
import velomira

// The first-run wizard on one page: as a card in a stand-in of the shell's
// overlay, or filling a window of its own.
CataloguePage {
    id: scene
    required property var wizard
    property int page: 0
    property bool card: true
    property int overlayWidth: 1280
    property int overlayHeight: 800
    pad: 0
    width: overlayWidth
    height: overlayHeight

    Item {
        objectName: card ? "overlayContent" : ""
        anchors.fill: parent

        Rectangle { visible: card; anchors.fill: parent; color: "#000000"; opacity: 0.35 }

        FirstRunWizard {
            wizard: scene.wizard
            currentPage: page
            width: card ? Math.max(200, Math.min(implicitWidth, parent.width - 48)) : parent.width
            height: card ? Math.max(200, Math.min(implicitHeight, parent.height - 48)) : parent.height
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
        }
    }
}

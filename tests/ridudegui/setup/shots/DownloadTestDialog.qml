import QtQuick
import QtQuick.Controls
import velomira

// The video settings test as a card in a stand-in of the shell's overlay.
CataloguePage {
    id: page
    required property DownloadTestDialogBackend downloadTest
    property int overlayHeight: 1040
    pad: 0
    width: 700
    height: overlayHeight

    Item {
        objectName: "overlayContent"
        anchors.fill: parent

        Rectangle { anchors.fill: parent; color: "#000000"; opacity: 0.35 }

        DownloadTestDialog {
            downloadTest: page.downloadTest
            width: implicitWidth
            height: Math.min(implicitHeight, parent.height - 48)
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
        }
    }
}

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
    // The footer button (its object name) that Tab has given the focus.
    property string tabTo: ""
    pad: 0
    width: overlayWidth
    height: overlayHeight

    Item {
        objectName: card ? "overlayContent" : ""
        anchors.fill: parent

        Rectangle { visible: card; anchors.fill: parent; color: "#000000"; opacity: 0.35 }

        FirstRunWizard {
            id: sheet
            wizard: scene.wizard
            currentPage: page
            width: card ? Math.max(200, Math.min(implicitWidth, parent.width - 48)) : parent.width
            height: card ? Math.max(200, Math.min(implicitHeight, parent.height - 48)) : parent.height
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
        }
    }

    // The window takes the keyboard once it is active: until the button
    // shows Tab's focus, it is handed the focus again.
    Timer {
        interval: 40
        repeat: true
        running: scene.tabTo !== ""
        onTriggered: {
            let button = null
            const look = [sheet]
            while (look.length > 0 && !button) {
                const item = look.shift()
                if (item.objectName === scene.tabTo)
                    button = item
                for (let i = 0; i < item.children.length; ++i)
                    look.push(item.children[i])
            }
            if (!button || button.visualFocus) {
                running = false
                return
            }
            scene.Window.window.requestActivate()
            button.forceActiveFocus(Qt.TabFocusReason)
        }
    }
}

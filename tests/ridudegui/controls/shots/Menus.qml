import QtQuick
import QtQuick.Controls
import velomira

CataloguePage {
    width: 760
    height: 400
    property string state_: "combo"
    // Drawn once the list is open and the tooltip shown (the timer runs on the window's frames).
    property bool acted: false
    readonly property bool shotReady: acted && combo.popup.opened && tipAnchor.ToolTip.toolTip.opened

    PrefComboBox {
        id: combo
        width: 150
        model: ["Dark slate", "Light", "Ocean", "Sand"]
        currentIndex: 2
    }

    Rectangle {
        x: 480
        width: 220
        height: 130
        radius: 10
        color: "#CC202020"
        Column {
            anchors.fill: parent
            anchors.margins: 6
            DarkMenuItem { width: parent.width; text: "Pause ride"; font.pixelSize: 16; highlighted: true }
            DarkMenuItem { width: parent.width; text: "Skip interval"; font.pixelSize: 16 }
            DarkMenuItem { width: parent.width; text: "Unavailable"; font.pixelSize: 16; enabled: false }
        }
    }

    Button {
        id: tipAnchor
        x: 440
        y: 330
        text: "Tooltip"
    }

    Timer {
        interval: 50
        running: true
        onTriggered: {
            combo.popup.open()
            tipAnchor.ToolTip.show("A long explanation of what this setting changes, so that it wraps at the widest a calm tooltip may be, and a name <b>as typed</b>.")
            acted = true
        }
    }
}

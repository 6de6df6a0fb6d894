import QtQuick
import velomira

// The suggested air-brake level for the climb ahead; its outline flashes red
// when the level goes up and green when it goes down.
Item {
    id: root
    property var ride: null
    property real riderDistance: 0
    property real guiScale: 0.5
    property int previousValue: 1

    implicitWidth: box.width
    implicitHeight: box.height

    VmraConstants { id: constants }

    WattBikeIndicator {
        id: indicator
        ride: root.ride
        riderDistance: root.riderDistance
        onValueChanged: function(value) {
            box.border.color = value > root.previousValue ? "red" : "green"
            root.previousValue = value
            outlineTimer.restart()
        }
    }

    Timer {
        interval: 2000
        repeat: true
        running: root.visible
        onTriggered: indicator.updateValue()
    }
    Timer {
        id: outlineTimer
        interval: 2000
        onTriggered: box.border.color = constants.onyx
    }

    TextMetrics {
        id: twoDigits
        font: levelText.font
        text: "10"
    }

    Rectangle {
        id: box
        objectName: "wattbikeBox"
        width: levelText.width
        height: levelText.height
        color: constants.almostBlack
        border.color: constants.onyx
        border.width: width / 20
        Text {
            id: levelText
            objectName: "wattbikeLevel"
            width: 1.5 * twoDigits.boundingRect.width
            height: twoDigits.boundingRect.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: indicator.value
            color: constants.smokeWhite
            font.family: constants.fontFamily
            font.pixelSize: Math.max(1, 72 * root.guiScale)
        }
    }
}

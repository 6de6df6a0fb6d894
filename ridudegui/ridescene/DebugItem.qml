import QtQuick
import velomira

// One line of video and streaming diagnostics over the video.
Item {
    id: root
    property var debugItemObject: DebugItemObject {}
    height: row.height

    // Fixed widths keep the later fields in place while the numbers change.
    Text { id: bufferWidth; visible: false; text: "download buffer: 100%"; font: firstField.font }
    Text { id: rateWidth; visible: false; text: "play (avg): 99999 kb/s"; font: firstField.font }
    Text { id: frameRateWidth; visible: false; text: "fr: 99 fps"; font: firstField.font }

    Rectangle {
        width: root.width
        height: row.height
        color: "white"
        opacity: 0.8
        Row {
            id: row
            objectName: "debugRow"
            width: parent.width
            height: firstField.height
            spacing: 10
            Text { id: firstField; text: root.debugItemObject.codec; textFormat: Text.PlainText }
            Text { text: root.debugItemObject.serverName; textFormat: Text.PlainText }
            Text {
                width: bufferWidth.implicitWidth
                horizontalAlignment: Text.AlignRight
                text: "download buffer: %1 %".arg(root.debugItemObject.downloadBuffer)
            }
            Text {
                width: bufferWidth.implicitWidth
                horizontalAlignment: Text.AlignRight
                text: "playing buffer: %1 %".arg(root.debugItemObject.frameBuffer)
            }
            Text {
                width: rateWidth.implicitWidth
                horizontalAlignment: Text.AlignRight
                text: "download: %1 kb/s".arg(root.debugItemObject.downloadKbps)
            }
            Text {
                width: rateWidth.implicitWidth
                horizontalAlignment: Text.AlignRight
                text: "play (avg): %1 kb/s".arg(root.debugItemObject.playingKbps)
            }
            Text {
                width: frameRateWidth.implicitWidth
                horizontalAlignment: Text.AlignRight
                text: "fr: %1 fps".arg(root.debugItemObject.frameRate)
            }
            Text {
                horizontalAlignment: Text.AlignRight
                text: "rs: %1".arg(root.debugItemObject.roadSurface)
                textFormat: Text.PlainText
            }
        }
    }
}

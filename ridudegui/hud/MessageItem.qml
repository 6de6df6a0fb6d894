import QtQuick
import velomira

// A short notice over the video: a rounded, half-transparent panel with a
// soft shadow and one centred, word-wrapped text; it fades in with a text
// and out when the text is cleared.
Item {
    id: root

    property string messageText: ""
    // The text on the panel: the last one given, kept while the panel fades
    // out, so that it fades whole rather than shrinking to an empty box.
    readonly property string shownText: messageText !== "" ? messageText : _lastText
    property string _lastText: ""
    onMessageTextChanged: if (messageText !== "") _lastText = messageText
    property real maxWidth: 0
    property int fontSize: 24
    property alias guiScale: _guiState.guiScale
    property QtObject guiControl: RideGuiControl {}
    // The film's pictures, which the fades step with (PicturePacedFade).
    property QtObject pace: null

    width: messageRectangle.width
    height: messageRectangle.height
    // Seen to the end of its fade, and not after: an unseen panel asks for no frames.
    visible: messageRectangle.opacity > 0

    QtObject {
        id: _guiState
        property real guiScale: 0.5
        readonly property real fontSize: root.fontSize * guiScale
        readonly property real panelPadding: Math.floor(fontSize * 0.35 + 0.5)
    }

    Rectangle {
        id: messageRectangle
        objectName: "messagePanel"
        // The text is never see-through, and its ground is dark enough to
        // read on a bright sky whatever the rider chose for the metrics panel.
        readonly property color _ground: root.guiControl.metricsBackgroundColorVal
        opacity: _fade.value
        PicturePacedFade {
            id: _fade
            objectName: "messageFade"
            target: root.messageText !== "" ? 1 : 0
            pace: root.pace
        }
        width: messageTextItem.width + 2 * _guiState.panelPadding
        height: messageTextItem.height + 2 * _guiState.panelPadding
        color: Qt.rgba(_ground.r, _ground.g, _ground.b, Math.max(_ground.a, 0.8))
        radius: 15
        border.width: 0

        Text {
            id: messageTextItem
            x: _guiState.panelPadding
            y: _guiState.panelPadding
            width: Math.min(implicitWidth, Math.max(0, root.maxWidth - 2 * _guiState.panelPadding))
            text: root.shownText
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "#f5f5f5"
            font.family: "Roboto"
            font.styleName: "Medium"
            font.pixelSize: Math.floor(_guiState.fontSize)
        }
    }

    // The soft shadow, under the panel: Qt Quick of this Qt has no shadow
    // effect that also draws with the software renderer.
    Rectangle {
        z: -1
        x: 3
        y: 3
        width: messageRectangle.width
        height: messageRectangle.height
        radius: messageRectangle.radius
        color: "#80000000"
        // Follows the panel's fade; a fade of its own would chase it, one
        // step behind, for twice as many frames.
        opacity: messageRectangle.opacity / 2
    }
}

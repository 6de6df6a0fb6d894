import QtQuick
import Qt5Compat.GraphicalEffects
import "HomeImageLookup.js" as Lookup
import velomira

// A picture of the service's image host: small ones through the ride-image
// cache (asked again when the cache announces them), large ones at full size.
// A faint plate with the module's placeholder stands in while there is none;
// rounded corners cut the picture and whatever a caller lays over it.
Rectangle {
    id: root
    property string url: ""
    property int fillMode: Image.PreserveAspectCrop
    property bool fullSize: false
    property real cornerRadius: 0
    property bool topCornersOnly: false
    readonly property bool laidOut: width > 0 && height > 0
    // Older callers name the address `source` and ask for a fitted logo with `fit`.
    property alias source: root.url
    property bool fit: false
    onFitChanged: if (fit) fillMode = Image.PreserveAspectFit
    // What the picture element asks for, for tests and the rounding rule.
    readonly property alias pictureSource: picture.source
    readonly property alias requestedSize: picture.sourceSize
    readonly property alias pictureStatus: picture.status

    color: ThemeColors.picturePlaceholder
    radius: cornerRadius > 0 ? cornerRadius : 4
    clip: true

    function providerSource() {
        if (url === "")
            return ""
        if (fullSize)
            return url
        return "image://rides/" + encodeURIComponent(url)
    }
    function sizeStep(v) {
        return v <= 512 ? 512 : v <= 1024 ? 1024 : 2048
    }
    function pictureRule() {
        if (!fullSize)
            return providerSource()
        return laidOut ? url : ""
    }

    // The software renderer has no shader effects: there the clip stays
    // square unless a caller names the colour behind the picture.
    property color backdrop: "transparent"
    // The effect finds the mask through its source: its parent is the caller's item.
    readonly property Item cornerMask: corners.mask
    layer.enabled: corners.masked
    layer.effect: OpacityMask { maskSource: source ? source.sourceItem.cornerMask : null }

    Image {
        id: picture
        anchors.fill: parent
        fillMode: root.fillMode
        asynchronous: true
        cache: true
        // Full-size pictures are fetched again whenever the requested size
        // changes, so it rounds up to three steps instead of following layout.
        sourceSize.width: root.fullSize ? (root.laidOut ? root.sizeStep(2 * root.width) : 0) : Math.ceil(2 * root.width)
        sourceSize.height: root.fullSize ? (root.laidOut ? root.sizeStep(2 * root.height) : 0) : Math.ceil(2 * root.height)
        source: root.pictureRule()
    }

    // What lies under the item where its own colour is see-through (a
    // caller's white tile for artwork): the placeholder's marks read on it.
    property color placeholderGround: placeholderPalette.window
    // A caller that lays its own words over the whole picture (a hero's
    // title) keeps the placeholder to its mark.
    property bool placeholderCaptioned: true
    SystemPalette { id: placeholderPalette; colorGroup: SystemPalette.Active }

    // Until the picture shows, the module's placeholder says why on the
    // item's own ground: none given, still coming, or none to be had.
    PicturePlaceholder {
        anchors.fill: parent
        ground: root.placeholderGround
        captioned: root.placeholderCaptioned
        visible: !(picture.status === Image.Ready && picture.implicitWidth > 0)
        color: "transparent"
        // A cold miss of the cache answers with an empty picture while the cache fetches it.
        status: root.url === "" ? Image.Null
              : picture.status === Image.Loading || picture.status === Image.Ready ? Image.Loading : Image.Error
        // The cache's fetch may never land: no ring that could turn for ever.
        turning: root.fullSize
    }

    PictureCorners {
        id: corners
        anchors.fill: parent
        z: 1
        radius: root.cornerRadius
        topCornersOnly: root.topCornersOnly
        backdrop: root.backdrop
    }

    Connections {
        target: Lookup.relay(root.Window.window)
        ignoreUnknownSignals: true
        function onImageReady(readyUrl) {
            if (root.fullSize || root.url === "" || String(readyUrl) !== root.url)
                return
            // A fresh binding, so a later change of url is still followed.
            picture.source = ""
            picture.source = Qt.binding(function () { return root.pictureRule() })
        }
    }
}

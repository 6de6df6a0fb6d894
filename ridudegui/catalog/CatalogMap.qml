import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Fusion
import QtPositioning
import velomira

// The map view of a catalogue tab: one pin per filtered ride at its start,
// coloured like its difficulty, all in one layer of the map item; the chosen
// ride's pin is larger and its route is drawn. A click on a pin selects the
// ride like a click on its card. The map is made the first time it is shown.
Item {
    id: root

    property var m: null
    property bool active: false
    property var pins: []
    property int _builtRevision: -1
    property bool _everShown: false
    readonly property string tileStyle: "streets-v2"
    readonly property int pinWidth: 22
    readonly property int pinHeight: 34
    property bool _fitPending: false

    signal rideTapped()

    function rebuild() {
        pins = m ? m.mapPins() : []
        _builtRevision = m ? m.rowsRevision : -1
        Qt.callLater(fitToPins)
    }

    function mercatorY(lat) {
        const s = Math.sin(Math.max(-85, Math.min(85, lat)) * Math.PI / 180)
        return 0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)
    }

    function latitudeFromMercatorY(y) {
        const n = Math.PI * (1 - 2 * y)
        return Math.atan(0.5 * (Math.exp(n) - Math.exp(-n))) * 180 / Math.PI
    }

    // Frames every pin one zoom level out from a tight fit, on the tiles' own
    // projection: the result depends on the pins and the map's size alone.
    function fitToPins() {
        const view = mapLoader.item
        if (!view || pins.length === 0)
            return
        let minLat = 90, maxLat = -90, minLon = 180, maxLon = -180
        for (const pin of pins) {
            minLat = Math.min(minLat, pin.lat)
            maxLat = Math.max(maxLat, pin.lat)
            minLon = Math.min(minLon, pin.lon)
            maxLon = Math.max(maxLon, pin.lon)
        }
        const w = view.width - 2 * 24
        const h = view.height - 2 * 24
        if (w <= 0 || h <= 0) {
            _fitPending = true
            return
        }
        _fitPending = false
        const x1 = (minLon + 180) / 360
        const x2 = (maxLon + 180) / 360
        const y1 = mercatorY(maxLat)
        const y2 = mercatorY(minLat)
        const minimumSpan = 0.1 / 360
        const spanX = Math.max(2 * (x2 - x1), minimumSpan)
        const spanY = Math.max(2 * (y2 - y1), minimumSpan)
        const zoom = Math.log2(Math.min(w / (spanX * 256), h / (spanY * 256)))
        view.bearing = 0
        view.tilt = 0
        view.zoomLevel = Math.max(view.minimumZoomLevel, Math.min(view.maximumZoomLevel, zoom))
        view.center = QtPositioning.coordinate(latitudeFromMercatorY((y1 + y2) / 2), (x1 + x2) / 2 * 360 - 180)
    }

    function zoomBy(step) {
        const view = mapLoader.item
        if (!view)
            return
        const z = step > 0 ? Math.floor(view.zoomLevel + 0.01) + 1 : Math.ceil(view.zoomLevel - 0.01) - 1
        view.zoomLevel = Math.max(view.minimumZoomLevel, Math.min(view.maximumZoomLevel, z))
    }

    onActiveChanged: {
        if (!active)
            return
        _everShown = true
        if (m && _builtRevision !== m.rowsRevision)
            rebuild()
    }

    Connections {
        target: root.m
        ignoreUnknownSignals: true
        function onRowsRevisionChanged() {
            if (root.active && root._everShown)
                root.rebuild()
        }
    }

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    ApiKeys { id: keys }

    Loader {
        id: mapLoader
        objectName: "catalogMapLoader"
        anchors.fill: parent
        active: root._everShown
        onLoaded: root.rebuild()

        sourceComponent: TileMapItem {
            id: view
            objectName: "catalogTileMap"
            tileHost: keys.tileHost
            apiKey: keys.maptilerApiKey
            mapStyle: root.tileStyle
            cacheFolder: root.m ? root.m.mapCacheDirectory + "/" + root.tileStyle : ""
            cacheBytes: 200 * 1024 * 1024
            minimumZoomLevel: 2
            maximumZoomLevel: 12
            zoomLevel: 4
            center: QtPositioning.coordinate(46.5, 10.0)
            pins: root.pins
            pinSize: Qt.size(root.pinWidth, root.pinHeight)
            selectedRow: root.m ? root.m.currentRow : -1
            routeColor: ThemeColors.mapRoute
            routeWidth: 3
            // The chosen ride's route; re-read when the selection or the rows change.
            route: root.m && root.m.currentRow >= 0 ? (root.m.modelRevision, root.m.routeAt(root.m.currentRow)) : []

            onWidthChanged: if (root._fitPending) root.fitToPins()
            onHeightChanged: if (root._fitPending) root.fitToPins()

            DragHandler {
                id: drag
                target: null
                property point last
                onActiveChanged: last = centroid.position
                onCentroidChanged: {
                    if (!active)
                        return
                    view.panBy(centroid.position.x - last.x, centroid.position.y - last.y)
                    last = centroid.position
                }
            }
            WheelHandler {
                target: null
                onWheel: function (event) {
                    view.zoomLevel = Math.max(view.minimumZoomLevel,
                                              Math.min(view.maximumZoomLevel, view.zoomLevel + event.angleDelta.y / 240))
                }
            }
            PinchHandler {
                id: touchPinch
                target: null
                acceptedDevices: PointerDevice.TouchScreen
                grabPermissions: PointerHandler.CanTakeOverFromAnything
                minimumRotation: 0
                maximumRotation: 0
                property real lastScale: 1
                onActiveChanged: lastScale = 1
                onActiveScaleChanged: {
                    view.zoomLevel = Math.max(view.minimumZoomLevel, Math.min(view.maximumZoomLevel,
                                                                              view.zoomLevel + Math.log2(activeScale / lastScale)))
                    lastScale = activeScale
                }
            }
            HoverHandler {
                id: hover
                cursorShape: view.hoveredPin >= 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                onPointChanged: view.hoveredPin = view.pinAt(point.position.x, point.position.y)
                onHoveredChanged: if (!hovered) view.hoveredPin = -1
            }
            TapHandler {
                onTapped: function (eventPoint) {
                    const hit = view.pinAt(eventPoint.position.x, eventPoint.position.y)
                    if (hit < 0 || !root.m)
                        return
                    root.m.selectRow(root.pins[hit].row)
                    root.rideTapped()
                }
            }

            ToolTip {
                id: pinTip
                readonly property var pin: view.hoveredPin >= 0 && view.hoveredPin < root.pins.length
                                           ? root.pins[view.hoveredPin] : null
                visible: !!pin
                delay: 300
                text: pin ? pin.name : ""
                x: hover.point.position.x + 12
                y: hover.point.position.y + 12
            }

            Label {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 2
                padding: 2
                text: "© MapTiler © OpenStreetMap contributors"
                font.pixelSize: 10
                color: ThemeColors.mapLabel
                background: Rectangle { color: ThemeColors.mapLabelGround; radius: 2 }
            }
        }
    }

    component ZoomButton: Rectangle {
        id: zb
        property string glyph
        property bool canZoom: true
        signal pressed()
        implicitWidth: 40
        implicitHeight: 40
        color: zbMouse.containsMouse && canZoom ? ThemeColors.buttonHover : pal.button
        opacity: canZoom ? 0.95 : 0.5
        Accessible.role: Accessible.Button
        Accessible.name: glyph === "+" ? qsTr("Zoom in") : qsTr("Zoom out")
        Label {
            anchors.centerIn: parent
            text: zb.glyph
            font.pixelSize: 22
            font.bold: true
            color: pal.buttonText
        }
        MouseArea {
            id: zbMouse
            anchors.fill: parent
            hoverEnabled: true
            enabled: zb.canZoom
            cursorShape: Qt.PointingHandCursor
            onClicked: zb.pressed()
        }
    }

    Rectangle {
        objectName: "zoomControl"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        visible: mapLoader.status === Loader.Ready
        radius: 0
        clip: true
        color: pal.mid
        width: zoomColumn.width + 2
        height: zoomColumn.height + 2
        Column {
            id: zoomColumn
            x: 1
            y: 1
            spacing: 1
            ZoomButton {
                objectName: "zoomIn"
                glyph: "+"
                canZoom: !!mapLoader.item && mapLoader.item.zoomLevel < mapLoader.item.maximumZoomLevel - 0.01
                onPressed: root.zoomBy(1)
            }
            ZoomButton {
                objectName: "zoomOut"
                glyph: "\u2212"
                canZoom: !!mapLoader.item && mapLoader.item.zoomLevel > mapLoader.item.minimumZoomLevel + 0.01
                onPressed: root.zoomBy(-1)
            }
        }
    }

    Label {
        objectName: "noMapRides"
        anchors.centerIn: parent
        visible: root._everShown && root.pins.length === 0 && mapLoader.status === Loader.Ready
        text: qsTr("No rides with a map location match your filters.")
        color: pal.windowText
        padding: 10
        background: Rectangle { color: ThemeColors.labelVeil; radius: 6 }
    }
}

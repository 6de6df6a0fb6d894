import QtQuick
import QtQuick.Shapes
import velomira

// The in-ride mini-map: the ground around the rider seen from a camera tilted
// 60° and turned heading up, the route as one translucent red line, the
// rider's pin in the middle, the competitors close by and a compass. M
// switches it on and off; any fault of the tile layer switches it off for the
// ride.
Item {
    id: root

    readonly property real defaultZoomLevel: guiControl && guiControl.mapSizeVal === "large" ? 15 : 16
    readonly property real _cullReferenceZoom: 16
    readonly property real _tileScale: 1
    readonly property real _visualZoom: map.zoomLevel + Math.log2(_tileScale)
    readonly property real _cullRadiusMeters: 850 * Math.pow(2, _cullReferenceZoom - _visualZoom)
    readonly property var _riderCoordinate: activityMetrics && activityMetrics.geoPosition
                                            ? activityMetrics.geoPosition.coordinate : undefined
    // Both are read: the state may still be empty at first, and the fail-safe
    // turns the state off without touching the saved mode.
    readonly property bool _mapShown: state !== "off" && !(guiControl && guiControl.mapModeVal === "off")

    property var guiControl: null
    property var activityMetrics: null
    property var competitors: null
    property var ride: null
    property bool showPathOnMap: false

    property var _coords: []

    // Why M cannot switch the map on, in the rider's words; empty while it can.
    readonly property string unavailableText: map.tileHost === "" ? qsTr("The map is off: no map tiles are set up on this computer")
                                            : map.error !== "" ? qsTr("The map is off: its tiles could not be loaded")
                                            : ""

    function nextState() {
        state = state === "off" && map.tileHost !== "" && map.error === "" ? "street" : "off"
        if (guiControl)
            guiControl.setMapModeAsString(state)
    }

    function _reload() {
        _coords = ride && showPathOnMap ? ride.getCoordinates() : []
    }

    state: guiControl ? guiControl.mapModeVal : "street"
    // The card and the compass follow _mapShown by binding: a state's change
    // of `visible` would keep, to restore on leaving "off", what was seen on
    // entering it, and the ride screen makes the map (in the saved mode, "off"
    // at first) while its loader is still hidden: switched on, the map would
    // then stay hidden for the ride.
    states: [
        State { name: "street" },
        State { name: "off" }
    ]

    onDefaultZoomLevelChanged: map.zoomLevel = defaultZoomLevel - Math.log2(_tileScale)
    onRideChanged: _reload()
    onShowPathOnMapChanged: {
        _reload()
        console.log("Map: show course on map = " + showPathOnMap + " (" + _coords.length + " route points)")
    }
    Component.onCompleted: {
        console.log("Map: onCompleted called")
        _reload()
    }

    ApiKeys { id: _apiKeys }
    VmraConstants { id: constants }

    // A pin of the map: its tip stands at (pinPointX, pinPointY).
    component MapPin: PinShape {
        property real pinPointX: 0
        property real pinPointY: 0
        x: pinPointX - width / 2
        y: pinPointY - height
        z: pinPointY
        height: 30 * map.height / 275
        width: height / 1.67
    }

    Item {
        id: mapWrapper
        objectName: "liveMapCard"
        anchors.fill: parent
        visible: root._mapShown
        // Pins near the edge are cut by the card like the tiles.
        clip: true

        TileMapItem {
            id: map
            objectName: "liveTileMap"
            width: root._mapShown ? mapWrapper.width / root._tileScale : 0
            height: root._mapShown ? mapWrapper.height / root._tileScale : 0
            scale: root._tileScale
            transformOrigin: Item.TopLeft
            cornerRadius: 15
            tilt: 60
            tileHost: _apiKeys.tileHost
            apiKey: _apiKeys.maptilerApiKey
            mapStyle: "outdoor-v2"
            minimumZoomLevel: 10
            maximumZoomLevel: 19
            Component.onCompleted: zoomLevel = root.defaultZoomLevel - Math.log2(root._tileScale)
            showRoute: root.showPathOnMap && root._coords.length >= 2
            route: root._coords
            routeColor: Qt.rgba(1, 0, 0, 0.35)
            routeWidth: Math.max(3, 10 * map.height / 275 * Math.pow(2, (root._visualZoom - 16) / 2))

            WheelHandler {
                target: null
                onWheel: function (event) {
                    const steps = event.angleDelta.y / 120
                    map.zoomLevel = Math.max(map.minimumZoomLevel, Math.min(map.maximumZoomLevel, map.zoomLevel + 0.5 * steps))
                }
            }

            MapPin {
                id: thisRiderGeoMarker
                objectName: "riderPin"
                pinPointX: map.width / 2
                pinPointY: map.height / 2
                fillColor: root.guiControl && root.guiControl.hudTheme ? root.guiControl.hudTheme.riderMarkerColor : "black"
            }

            Repeater {
                model: root.competitors ? root.competitors.competitorPositionModel : null
                delegate: MapPin {
                    id: competitorMarker
                    objectName: "competitorPin"
                    readonly property bool _inRange: {
                        if (!root._mapShown)
                            return false
                        const rider = root._riderCoordinate
                        return rider !== undefined && model.coordinate !== undefined && model.coordinate.isValid
                               && rider.distanceTo(model.coordinate) <= root._cullRadiusMeters
                    }
                    readonly property point _screenPos: _inRange
                        ? (map.center, map.bearing, map.zoomLevel, map.width, map.height, map.pointFor(model.coordinate))
                        : Qt.point(-10000, -10000)
                    pinPointX: _screenPos.x
                    pinPointY: _screenPos.y
                    fillColor: model.color
                    opacity: model.opacity
                    // Only a pin wholly on the card is drawn: a clip does not
                    // hold a shape on every renderer, and a pin cut at the
                    // card's edge would show a rider who is not there.
                    visible: _inRange && competitorMarker.x >= 0 && competitorMarker.y >= 0
                             && competitorMarker.x + competitorMarker.width <= competitorMarker.parent.width
                             && competitorMarker.y + competitorMarker.height <= competitorMarker.parent.height
                }
            }
        }

        // The camera follows the rider while shown; while off it stays where it was.
        Binding {
            target: map
            property: "center"
            when: root._mapShown && !!root.activityMetrics && root._riderCoordinate !== undefined
            value: root._riderCoordinate
            restoreMode: Binding.RestoreNone
        }
        Binding {
            target: map
            property: "bearing"
            when: root._mapShown
            value: root.activityMetrics && root.activityMetrics.geoPosition ? root.activityMetrics.geoPosition.bearing : 0
            restoreMode: Binding.RestoreNone
        }

        // The fail-safe: a broken tile layer never disturbs the ride.
        Connections {
            target: map
            function onErrorChanged() {
                if (map.error !== "") {
                    console.warn("Map: in-ride tile layer error (1): " + map.error + " -- disabling map for this session")
                    root.state = "off"
                }
            }
        }
    }

    Item {
        id: compass_container
        anchors.fill: mapWrapper
        visible: root._mapShown

        Item {
            id: compass
            objectName: "compass"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 7.5
            width: mapWrapper.width / 6
            height: width
            opacity: 0.65
            // A hidden compass does not turn: its turns would cost the window frames.
            rotation: compass_container.visible && root.activityMetrics && root.activityMetrics.geoPosition
                      ? (360 - root.activityMetrics.geoPosition.bearing) % 360 : 0

            SteadyShape {
                anchors.fill: parent
                antialiasing: true
                vendorExtensionsEnabled: false
                readonly property real c: width / 2
                ShapePath {
                    strokeColor: constants.onyx
                    strokeWidth: Math.max(1.5, compass.width / 16)
                    fillColor: "transparent"
                    PathAngleArc {
                        centerX: compass.width / 2
                        centerY: compass.height / 2
                        radiusX: compass.width / 2 - compass.width / 10
                        radiusY: radiusX
                        startAngle: 0
                        sweepAngle: 360
                    }
                }
                ShapePath {
                    strokeColor: constants.onyx
                    strokeWidth: Math.max(1, compass.width / 20)
                    startX: compass.width / 2; startY: compass.width * 0.1
                    PathMove { x: compass.width / 2; y: compass.width * 0.1 }
                    PathLine { x: compass.width / 2; y: compass.width * 0.22 }
                    PathMove { x: compass.width / 2; y: compass.width * 0.78 }
                    PathLine { x: compass.width / 2; y: compass.width * 0.9 }
                    PathMove { x: compass.width * 0.1; y: compass.width / 2 }
                    PathLine { x: compass.width * 0.22; y: compass.width / 2 }
                    PathMove { x: compass.width * 0.78; y: compass.width / 2 }
                    PathLine { x: compass.width * 0.9; y: compass.width / 2 }
                }
                ShapePath {
                    strokeColor: "transparent"
                    fillColor: constants.onyx
                    startX: compass.width / 2; startY: 0
                    PathLine { x: compass.width * 0.64; y: compass.width * 0.3 }
                    PathLine { x: compass.width * 0.36; y: compass.width * 0.3 }
                    PathLine { x: compass.width / 2; y: 0 }
                }
            }
        }
    }
}

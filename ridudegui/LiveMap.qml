import QtQuick
import velomira

// The in-ride mini-map: the ground around the rider, heading up, with the
// route over it and the rider's pin in the middle. M cycles it on and off.
Item {
    id: root

    property var guiControl: typeof rideGuiControl !== "undefined" ? rideGuiControl : null
    property var activityMetrics: null
    property var competitors: null
    property var ride: null
    property bool showPathOnMap: false

    readonly property int defaultZoomLevel: guiControl && guiControl.mapSizeVal === "large" ? 15 : 16
    readonly property var _riderCoordinate: activityMetrics && activityMetrics.geoPosition
                                            ? activityMetrics.geoPosition.coordinate : undefined
    readonly property bool _mapShown: state !== "off" && !(guiControl && guiControl.mapModeVal === "off")

    function nextState() {
        var on = state === "off"
        state = on ? "on" : "off"
        if (guiControl)
            guiControl.setMapModeAsString(on ? "street" : "off")
    }

    state: guiControl && guiControl.mapModeVal === "off" ? "off" : "on"
    states: [State { name: "on" }, State { name: "off" }]
    visible: _mapShown

    ApiKeys { id: apiKeys }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 15
        clip: true
        color: "#353839"
        border.width: 2
        border.color: "#99F5F5F5"

        TileMapItem {
            id: map
            objectName: "liveTileMap"
            anchors.fill: parent
            anchors.margins: 2
            visible: root._mapShown
            tileHost: apiKeys.tileHost
            apiKey: apiKeys.maptilerApiKey
            mapStyle: "outdoor-v2"
            zoomLevel: root.defaultZoomLevel
            center: root._riderCoordinate !== undefined ? root._riderCoordinate : map.center
            bearing: root.activityMetrics && root.activityMetrics.geoPosition
                     && root.activityMetrics.geoPosition.bearing >= 0 ? root.activityMetrics.geoPosition.bearing : 0
            showRoute: root.showPathOnMap
            route: root.ride && root.showPathOnMap ? root.ride.getCoordinates() : []

            WheelHandler {
                onWheel: function (event) {
                    map.zoomLevel = Math.max(12, Math.min(18, map.zoomLevel + (event.angleDelta.y > 0 ? 1 : -1)))
                }
            }
        }

        Rectangle {
            anchors.centerIn: parent
            width: 14
            height: 14
            radius: 7
            color: root.guiControl && root.guiControl.hudTheme ? root.guiControl.hudTheme.riderMarkerColor : "black"
            border.width: 2
            border.color: "white"
        }
    }
}

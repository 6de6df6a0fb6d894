import QtQuick
import velomira

// One framed elevation profile of the ride screen: the slope-coloured chart,
// the rider's and the competitors' markers, and both rulers with their labels.
Item {
    id: root
    property var ride: _emptyRide
    property var activityMetrics: null
    property var raceCompetitors: null
    property bool moving: false
    property bool overVideo: true
    property var hudTheme: null
    property alias fullWidth: profileItem.fullWidth
    property real guiScale: 0.5

    Ride { id: _emptyRide }
    VmraConstants { id: _constants }
    ProfilePaint {
        id: _paint
        hudTheme: root.hudTheme
        overVideo: root.overVideo
    }
    QtObject {
        id: _state
        readonly property real guiScale: root.guiScale
        readonly property real fontSize: 24 * guiScale
        readonly property int labelPixelSize: Math.max(RideText.smallestPixelSize,
                                                       Math.floor(fontSize * _paint.labelFontScale + 0.5))
    }

    // The labels are drawn once per ruler, laid again only when a mark
    // or their look changes; following the rider moves them as a whole.
    component RulerLabels: ProfileLabels {
        color: _paint.labelColor
        // The chart's colours (yellow, green, red) run under the labels in
        // every placement, so a label is always outlined in its opposite.
        outlineColor: _paint.labelColor.hslLightness > 0.5 ? _constants.onyx : "white"
        font.family: _paint.labelFontFamily
        font.styleName: _paint.labelFontStyleName
        font.pixelSize: _state.labelPixelSize
    }

    Rectangle {
        id: frame
        objectName: "profileFrame"
        anchors.fill: parent
        border.color: _paint.borderColor
        border.width: _paint.borderWidth
        color: _paint.groundColor

        // The chart, its gridlines and the pins are dimmed over the video; the
        // labels above them are not, so they read over a bright picture too.
        CombinedProfileItem {
            id: profileItem
            objectName: "combinedProfile"
            anchors.fill: parent
            anchors.margins: _paint.inset
            clip: true
            opacity: _paint.groundOpacity
            moving: root.moving
            ride: root.ride
            riderDistance: root.activityMetrics ? root.activityMetrics.distanceOnTrack : 0
            riderAltitude: root.activityMetrics ? root.activityMetrics.elevation : 0
            raceCompetitors: root.raceCompetitors

            // The gridlines are one node over the ruler's stretch, laid again
            // only when a mark changes; following the rider moves them as a whole.
            gridlines.color: _paint.gridlineColor
            gridlines.lineWidth: _paint.gridlineWidth
            gridlines.minorColor: _paint.minorGridlineColor
            gridlines.minorLineWidth: _paint.minorGridlineWidth

            Repeater {
                objectName: "competitorMarkers"
                model: profileItem.competitorsModel
                delegate: GeoMarker {
                    // The roles are read through the model: "opacity" is also the item's own property.
                    readonly property point pos: model.pos
                    pinPointX: pos.x
                    pinPointY: pos.y
                    z: pos.x
                    height: profileItem.height / 5
                    width: height / 1.67
                    fillColor: model.color
                    opacity: model.opacity
                    outlineDark: _paint.markerOutlineDark
                    visible: !profileItem.moving || (pos.x >= -20 && pos.x <= profileItem.width + 20)
                }
            }

            GeoMarker {
                id: riderMarker
                objectName: "riderMarker"
                pinPointX: profileItem.riderPosition.x
                pinPointY: profileItem.riderPosition.y
                z: pinPointX
                height: profileItem.height / 4
                width: height / 1.67
                fillColor: _paint.riderMarkerColor
                outlineDark: _paint.markerOutlineDark
                // Without a ride there is no road to stand on: no pin in the chart's corner.
                visible: root.ride && root.ride.rlv.valid
            }
        }

        Item {
            objectName: "rulerLabels"
            anchors.fill: profileItem
            clip: true

            RulerLabels {
                objectName: "distanceLabels"
                x: -profileItem.contentX
                width: profileItem.width
                height: profileItem.height
                marks: profileItem.distanceTextModel
                moving: profileItem.moving
            }

            RulerLabels {
                objectName: "altitudeLabels"
                anchors.fill: parent
                marks: profileItem.altitudeTextModel
                altitudes: true
            }
        }
    }
}

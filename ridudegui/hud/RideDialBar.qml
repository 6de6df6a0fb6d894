import QtQuick
import QtQuick.Shapes
import velomira
import "MetricsPresets.js" as MetricsPresets

// The in-ride bar of live figures: the cells of the rider's preset (or the
// workout layout) in one row, or one column over the video, on a panel. The
// bar only lays out cells; where it stands is the host's.
Item {
    id: root

    width: 0
    height: (_rowHeight + _dockedFoot) * _rowScale

    property QtObject activityMetrics: ActivityMetrics { id: ownMetrics }
    property QtObject guiControl: RideGuiControl { id: ownControl }
    property var workoutPlayer: null
    property bool showLap: false
    readonly property bool showQueue: _c.queueTotalsShown && _m.queueActive
    property bool fillWidth: false
    property real maxHeight: 0
    property real scaleFactor: _baseGuiScale

    readonly property var activeCells: _presetCells.filter(function(id) {
        return (id !== "hr" || _hrPresent) && (id !== "cadence" || _cadPresent) && (id !== "balance" || _balPresent)
    })
    readonly property int activeCount: activeCells.length
    readonly property real cellWidth: fillWidth ? (width - 30) / Math.max(0.0001, _rowScale) / Math.max(1, activeCount)
                                                : _designCellWidth
    readonly property real renderedHeight: height * _dialZoom
    readonly property real sevenCellHeight: fillWidth ? _rowHeight * (width - 30) / Math.max(1, _designCellWidth * 7)
                                                      : height

    function slot(cellId) { return activeCells.indexOf(cellId) }

    // The host's objects may go before the bar does: the bar's own stand in.
    readonly property QtObject _m: activityMetrics ? activityMetrics : ownMetrics
    readonly property QtObject _c: guiControl ? guiControl : ownControl

    readonly property real _designCellWidth: 281.25
    readonly property real _designCellHeight: 97.5
    readonly property var _canonSim: ["speed", "power", "balance", "cadence", "hr", "slope", "distance", "time"]
    readonly property var _canonWorkout: ["speedToGo", "power", "workoutTargets", "cadence", "hr", "workoutOverview",
                                          "time"]
    readonly property bool _hrPresent: _m.heartRateMeasure.currentValue > -1
    readonly property bool _cadPresent: _m.cadenceMeasure.currentValue > -1
    readonly property bool _balPresent: _m.balanceMeasure.currentValue > -1
    readonly property var _presetCells: workoutPlayer ? _canonWorkout : _canonSim.filter(function(id) {
        return MetricsPresets.has(_c.metricsPresetVal, id)
    })
    readonly property int _presetCount: _presetCells.length
    readonly property int _zoomCount: _presetCount - (_presetCells.indexOf("balance") >= 0 && !_balPresent ? 1 : 0)
    readonly property real _dialZoom: fillWidth ? 1.0 : Math.min(1.5, Math.max(1.0, 7 / Math.max(1, _zoomCount)))
    readonly property bool _horizontal: _c.metricsHorizontally
    readonly property real _rowHeight: _horizontal ? _designCellHeight : _designCellHeight * activeCount
    readonly property real _baseGuiScale: width / 2800
    readonly property real _fillRowScale: (width - 30) / Math.max(1, _designCellWidth * Math.max(1, activeCount))
    // The smallest text of a cell is its second row's unit; the bar over the
    // video grows until that reaches the ride screen's least text size, as
    // far as its cells still fit across the window. The cells raise their
    // texts to that size themselves where the bar cannot grow enough.
    readonly property real _smallestDesignText: Math.floor(24 * (_theme ? _theme.metricsFontScale : 1) / 1.168)
    readonly property real _legibleScale: Math.min(RideText.smallestPixelSize / Math.max(1, _smallestDesignText),
                                                   _horizontal ? _fillRowScale : 1)
    readonly property real _rowScale: !fillWidth ? Math.max(width / 2800, _legibleScale / _dialZoom)
                                      : maxHeight > 0 ? Math.min(_fillRowScale, maxHeight / (_rowHeight + _dockedFoot))
                                                      : _fillRowScale
    // Docked, the row stands this far (in cell units) above the window's
    // edge: the second row's figures reach a little below their cells.
    readonly property real _dockedFoot: fillWidth ? 6 : 0
    readonly property real _scale: _rowScale * _dialZoom
    readonly property var _theme: _c.hudTheme
    readonly property VmraConstants _constants: VmraConstants {}
    readonly property bool _docked: !_c.showTransparentProfile
    property color _panelOpacityColor: _c.metricsBackgroundColorVal
    readonly property color _panelColor: _theme ? Qt.rgba(_theme.metricsPanelTintColor.r, _theme.metricsPanelTintColor.g,
                                                          _theme.metricsPanelTintColor.b,
                                                          _theme.metricsPanelOpaqueWhenDocked && _docked
                                                          ? 1.0 : Math.max(_panelOpacityColor.a,
                                                                           _theme.metricsPanelMinimumOpacity))
                                                : _panelOpacityColor

    // The workout is one lap: a workout ride starts with lap figures.
    onWorkoutPlayerChanged: showLap = workoutPlayer !== null
    Component.onCompleted: showLap = workoutPlayer !== null

    function _cellX(cellId) {
        return _horizontal ? cellWidth * Math.max(0, slot(cellId)) : 0
    }
    function _cellY(cellId) {
        return _horizontal ? 0 : _designCellHeight * Math.max(0, slot(cellId))
    }

    Item {
        id: theRow
        x: 15
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root._dockedFoot * root._scale
        width: (root.width - 30) / Math.max(0.0001, root._scale)
        height: root._rowHeight
        transform: Scale {
            id: bottomRowScale
            origin.x: 0
            origin.y: theRow.height
            xScale: root._scale
            yScale: root._scale
        }

        Rectangle {
            id: background
            objectName: "dialBarPanel"
            x: root._horizontal ? (theRow.width - width) / 2 : 0
            y: root._horizontal ? 0 : 15 / Math.max(0.0001, root._scale)
            width: root._horizontal ? root.cellWidth * root.activeCount : root.cellWidth
            height: root._horizontal ? root._designCellHeight : root._designCellHeight * root.activeCount
            radius: root._theme ? root._theme.metricsPanelRadius : 0
            color: root._theme && root._theme.metricsCellBoxed ? "transparent" : root._panelColor

            Repeater {
                model: root._theme && root._theme.metricsCellBoxed ? root.activeCount : 0
                Rectangle {
                    x: root._horizontal ? root.cellWidth * index : 0
                    y: root._horizontal ? 0 : root._designCellHeight * index
                    width: root.cellWidth
                    height: root._designCellHeight
                    border.color: root._theme.metricsCellBorderColor
                    border.width: root._theme.metricsCellBorderWidth
                    color: root._docked ? root._theme.metricsCellGroundColor : root._panelColor
                }
            }
            Repeater {
                model: 6
                Rectangle {
                    readonly property int k: index + 1
                    visible: k < root.activeCount
                    color: root._theme ? root._theme.metricsSeparatorColor : root._constants.dialSeparator
                    x: root._horizontal ? root.cellWidth * k - 1 : 20
                    y: root._horizontal ? 20 : root._designCellHeight * k - 1
                    width: root._horizontal ? 2 : background.width - 40
                    height: root._horizontal ? background.height - 40 : 2
                }
            }

            DialItem {
                id: speedDistanceToGoItem
                objectName: "speedToGo"
                visible: root.slot("speedToGo") >= 0
                x: root._cellX("speedToGo"); y: root._cellY("speedToGo"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                dialBackend: DialBackend {
                    primaryName: qsTr("SPD")
                    primaryQuantity: Quantities.Speed
                    // Never negative: the measure holds -1 until its first reading.
                    primaryValue: Math.max(0, root._m.speedMeasure.currentValue)
                    secondaryName: qsTr("TO GO")
                    secondaryQuantity: Quantities.Distance
                    secondaryValue: Math.max(0, root._m.distanceToGo)
                }
            }
            MeasureDialItem {
                id: speedItem
                objectName: "speed"
                visible: root.slot("speed") >= 0
                x: root._cellX("speed"); y: root._cellY("speed"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                measure: root._m.speedMeasure
                showLap: root.showLap
                showQueue: root.showQueue
                queueAverage: root.showQueue ? root._m.queueAverageSpeed : 0
            }
            MeasureDialItem {
                id: powerItem
                objectName: "power"
                visible: root.slot("power") >= 0
                x: root._cellX("power"); y: root._cellY("power"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                measure: root._m.powerMeasure
                showLap: root.showLap
                showQueue: root.showQueue
                queueAverage: root.showQueue ? root._m.queueAveragePower : 0

                // The power-zone bar: the lower zones' colours up to the rider's own.
                Rectangle {
                    objectName: "powerZoneBar"
                    readonly property real baseHeight: powerItem.height - 6
                    anchors.right: parent.right
                    anchors.rightMargin: 5
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 3
                    width: powerItem.width / 10
                    height: Math.min(2, Math.max(0, root._m.relativePowerValue)) / 2 * baseHeight
                    color: "transparent"
                    clip: true
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: parent.baseHeight
                        gradient: Gradient {
                            GradientStop { position: 0; color: "#800080" }
                            GradientStop { position: 0.325; color: "#800080" }
                            GradientStop { position: 0.435; color: "#FF3111" }
                            GradientStop { position: 0.51; color: "#FF6738" }
                            GradientStop { position: 0.59; color: "#FFCC3F" }
                            GradientStop { position: 0.675; color: "#59C057" }
                            GradientStop { position: 0.775; color: "#328BFF" }
                            GradientStop { position: 1; color: "#328BFF" }
                        }
                    }
                }
            }
            BalanceDialItem {
                id: balanceItem
                objectName: "balance"
                visible: root.slot("balance") >= 0
                x: root._cellX("balance"); y: root._cellY("balance"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                measure: root._m.balanceMeasure
                showLap: root.showLap
                showQueue: root.showQueue
                queueAverage: root.showQueue ? root._m.queueAverageBalance : 0
            }
            MeasureDialItem {
                id: cadenceItem
                objectName: "cadence"
                visible: root.slot("cadence") >= 0
                x: root._cellX("cadence"); y: root._cellY("cadence"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                measure: root._m.cadenceMeasure
                targetValue: root.workoutPlayer ? workoutTargetsDialItem.targetCadence : 0
                targetWarning: workoutTargetsDialItem.cadenceWarning
                showLap: root.showLap
                showQueue: root.showQueue
                queueAverage: root.showQueue ? root._m.queueAverageCadence : 0
            }
            MeasureDialItem {
                id: heartRateItem
                objectName: "hr"
                visible: root.slot("hr") >= 0
                x: root._cellX("hr"); y: root._cellY("hr"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                measure: root._m.heartRateMeasure
                showLap: root.showLap
                showQueue: root.showQueue
                queueAverage: root.showQueue ? root._m.queueAverageHeartRate : 0
            }
            WorkoutTargetsDialItem {
                id: workoutTargetsDialItem
                objectName: "workoutTargets"
                visible: root.slot("workoutTargets") >= 0
                x: root._cellX("workoutTargets"); y: root._cellY("workoutTargets"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                workoutPlayer: root.workoutPlayer
                activityMetrics: root._m

                // Push or ease off: drawn as a path, since not every HUD face has the triangles.
                Shape {
                    id: powerTargetArrow
                    objectName: "powerTargetArrow"
                    readonly property real target: root.workoutPlayer ? workoutTargetsDialItem.targetWatts : 0
                    readonly property real power: root._m.powerMeasure.currentValue
                    readonly property int direction: target <= 0 || power <= 0 ? 0
                                                     : power < 0.95 * target ? 1 : power > 1.05 * target ? -1 : 0
                    readonly property int level: direction === 0 ? 0 : Math.abs(power - target) > 0.10 * target ? 2 : 1
                    visible: direction !== 0
                    x: root._theme ? root._theme.metricsLabelInset : 8
                    y: (workoutTargetsDialItem.height - height) / 2 - 0.06 * workoutTargetsDialItem.height
                    width: 26
                    height: 22
                    ShapePath {
                        fillColor: powerTargetArrow.level === 2 ? "orangered" : "yellow"
                        strokeColor: "#99000000"
                        strokeWidth: 1.5
                        startX: 0; startY: powerTargetArrow.direction > 0 ? 22 : 0
                        PathLine { x: 26; y: powerTargetArrow.direction > 0 ? 22 : 0 }
                        PathLine { x: 13; y: powerTargetArrow.direction > 0 ? 0 : 22 }
                        PathLine { x: 0; y: powerTargetArrow.direction > 0 ? 22 : 0 }
                    }
                }
            }
            DialItem {
                id: slopeItem
                objectName: "slope"
                visible: root.slot("slope") >= 0
                x: root._cellX("slope"); y: root._cellY("slope"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                primaryAttention: root._c.usingVirtualSpeed
                dialBackend: DialBackend {
                    readonly property bool gain: root._m.showElevationGain
                    primaryName: qsTr("SLP")
                    primaryQuantity: Quantities.Grade
                    primaryValue: root._m.slope
                    secondaryQuantity: Quantities.Altitude
                    secondaryName: !gain ? qsTr("ALT") : root.showQueue ? qsTr("Q GAIN") : qsTr("GAIN")
                    tertiaryValue: !gain ? -1.0 : root.showQueue ? root._m.queueElevationToGo
                                                                 : root._m.elevationToGo
                    secondaryValue: !gain ? root._m.elevation
                                    : root.showQueue ? root._m.queueElevationGain
                                                     : root._m.elevationGain
                }
            }
            WorkoutOverviewDialItem {
                id: workoutOverviewDialItem
                objectName: "workoutOverview"
                visible: root.slot("workoutOverview") >= 0
                x: root._cellX("workoutOverview"); y: root._cellY("workoutOverview"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                workoutPlayer: root.workoutPlayer
            }
            DialItem {
                id: distanceItem
                objectName: "distance"
                visible: root.slot("distance") >= 0
                x: root._cellX("distance"); y: root._cellY("distance"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                dialBackend: DialBackend {
                    primaryName: qsTr("DST")
                    primaryQuantity: Quantities.Distance
                    primaryValue: root.showQueue ? root._m.queueDistanceTravelled
                                                 : root._m.distanceTravelled
                    secondaryQuantity: Quantities.Distance
                    secondaryName: root.showLap ? qsTr("LAP") : qsTr("TO GO")
                    secondaryValue: Math.max(0, root.showLap ? root._m.lapDistanceTravelled
                                                : root.showQueue ? root._m.queueDistanceToGo
                                                                 : root._m.distanceToGo)
                }
            }
            TimeDialItem {
                id: timeItem
                objectName: "time"
                visible: root.slot("time") >= 0
                x: root._cellX("time"); y: root._cellY("time"); width: root.cellWidth
                hudTheme: root._theme
                overVideo: root._c.showTransparentProfile
                renderScale: root._scale
                activityMetrics: root._m
                showLap: root.showLap
                showQueue: root.showQueue
                queueTag: root._c.queueShortText
                workoutLeft: root.workoutPlayer ? workoutOverviewDialItem.totalTimeToGo : ""
            }
        }
    }
}

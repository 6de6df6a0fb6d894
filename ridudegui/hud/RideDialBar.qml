import QtQuick
import QtQuick.Shapes
import velomira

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

    // Every cell the bar can show, in the order they are drawn, and what each
    // shows: a dial over figures of the ride, a live measure with its
    // averages, the pedal balance, the time or one of the workout cells.
    // Which cells a free ride shows is the preset's (MetricsPresets), where
    // they stand the bar's (_canonSim, _canonWorkout).
    readonly property var _cellTable: [
        { id: "speedToGo", face: "dial",
          primaryName: () => qsTr("SPD"), primaryQuantity: Quantities.Speed,
          // Never negative: the measure holds -1 until its first reading.
          primaryValue: () => Math.max(0, root._m.speedMeasure.currentValue),
          secondaryName: () => qsTr("TO GO"), secondaryQuantity: Quantities.Distance,
          secondaryValue: () => Math.max(0, root._m.distanceToGo) },
        { id: "speed", face: "measure", measure: "speedMeasure", queueAverage: "queueAverageSpeed" },
        { id: "power", face: "measure", measure: "powerMeasure", queueAverage: "queueAveragePower",
          overlay: powerZoneBar },
        { id: "balance", face: "balance", measure: "balanceMeasure", queueAverage: "queueAverageBalance" },
        { id: "cadence", face: "measure", measure: "cadenceMeasure", queueAverage: "queueAverageCadence",
          // A workout's cadence target, and how far the rider is off it.
          targetValue: () => root.workoutPlayer && root._faces.workoutTargets
                             ? root._faces.workoutTargets.targetCadence : 0,
          targetWarning: () => root._faces.workoutTargets ? root._faces.workoutTargets.cadenceWarning : 0 },
        { id: "hr", face: "measure", measure: "heartRateMeasure", queueAverage: "queueAverageHeartRate" },
        { id: "workoutTargets", face: "workoutTargets", overlay: powerTargetArrow },
        { id: "slope", face: "dial",
          primaryName: () => qsTr("SLP"), primaryQuantity: Quantities.Grade, primaryValue: () => root._m.slope,
          primaryAttention: () => root._c.usingVirtualSpeed,
          secondaryQuantity: Quantities.Altitude,
          secondaryName: () => !root._m.showElevationGain ? qsTr("ALT")
                               : root.showQueue ? qsTr("Q GAIN") : qsTr("GAIN"),
          tertiaryValue: () => !root._m.showElevationGain ? -1.0
                               : root.showQueue ? root._m.queueElevationToGo : root._m.elevationToGo,
          secondaryValue: () => !root._m.showElevationGain ? root._m.elevation
                                : root.showQueue ? root._m.queueElevationGain : root._m.elevationGain },
        { id: "workoutOverview", face: "workoutOverview" },
        { id: "distance", face: "dial",
          primaryName: () => qsTr("DST"), primaryQuantity: Quantities.Distance,
          primaryValue: () => root.showQueue ? root._m.queueDistanceTravelled : root._m.distanceTravelled,
          secondaryQuantity: Quantities.Distance,
          secondaryName: () => root.showLap ? qsTr("LAP") : qsTr("TO GO"),
          secondaryValue: () => Math.max(0, root.showLap ? root._m.lapDistanceTravelled
                                            : root.showQueue ? root._m.queueDistanceToGo : root._m.distanceToGo) },
        { id: "time", face: "time" },
    ]
    // The cells' faces by id, for the figures one cell takes from another.
    property var _faces: ({})
    function _faceLoaded(id, face) {
        const faces = Object.assign({}, _faces)
        faces[id] = face
        _faces = faces
    }

    // The power-zone bar over the power cell: the lower zones' colours up to the rider's own.
    Component {
        id: powerZoneBar
        Item {
            id: powerCell
            Rectangle {
                objectName: "powerZoneBar"
                readonly property real baseHeight: powerCell.height - 6
                anchors.right: parent.right
                anchors.rightMargin: 5
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 3
                width: powerCell.width / 10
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
    }
    // Over the workout-targets cell, push or ease off: drawn as a path, since
    // not every HUD face has the triangles.
    Component {
        id: powerTargetArrow
        Item {
            id: targetsCell
            Shape {
                id: arrow
                objectName: "powerTargetArrow"
                readonly property real target: root.workoutPlayer && root._faces.workoutTargets
                                               ? root._faces.workoutTargets.targetWatts : 0
                readonly property real power: root._m.powerMeasure.currentValue
                readonly property int direction: target <= 0 || power <= 0 ? 0
                                                 : power < 0.95 * target ? 1 : power > 1.05 * target ? -1 : 0
                readonly property int level: direction === 0 ? 0 : Math.abs(power - target) > 0.10 * target ? 2 : 1
                visible: direction !== 0
                x: root._theme ? root._theme.metricsLabelInset : 8
                y: (targetsCell.height - height) / 2 - 0.06 * targetsCell.height
                width: 26
                height: 22
                ShapePath {
                    fillColor: arrow.level === 2 ? "orangered" : "yellow"
                    strokeColor: "#99000000"
                    strokeWidth: 1.5
                    startX: 0; startY: arrow.direction > 0 ? 22 : 0
                    PathLine { x: 26; y: arrow.direction > 0 ? 22 : 0 }
                    PathLine { x: 13; y: arrow.direction > 0 ? 0 : 22 }
                    PathLine { x: 0; y: arrow.direction > 0 ? 22 : 0 }
                }
            }
        }
    }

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

            // The cells: one for each entry of the table, all made once and
            // shown while the row holds them.
            Repeater {
                model: root._cellTable.length
                delegate: Item {
                    id: cell
                    required property int index
                    readonly property var entry: root._cellTable[index]
                    visible: root.slot(entry.id) >= 0
                    x: root._cellX(entry.id)
                    y: root._cellY(entry.id)
                    width: root.cellWidth
                    height: root._designCellHeight

                    Loader {
                        id: face
                        anchors.fill: parent
                        sourceComponent: ({ dial: dialFace, measure: measureFace, balance: balanceFace, time: timeFace,
                                            workoutTargets: workoutTargetsFace,
                                            workoutOverview: workoutOverviewFace })[cell.entry.face]
                        onLoaded: {
                            item.objectName = cell.entry.id
                            root._faceLoaded(cell.entry.id, item)
                        }
                    }
                    // What every face shows its figures with.
                    Binding { target: face.item; property: "hudTheme"; value: root._theme }
                    Binding { target: face.item; property: "overVideo"; value: root._c.showTransparentProfile }
                    Binding { target: face.item; property: "renderScale"; value: root._scale }
                    // A drawing of the bar's own over the face.
                    Loader {
                        anchors.fill: parent
                        active: cell.entry.overlay !== undefined
                        sourceComponent: cell.entry.overlay !== undefined ? cell.entry.overlay : null
                    }

                    Component {
                        id: dialFace
                        DialItem {
                            primaryAttention: cell.entry.primaryAttention ? cell.entry.primaryAttention() : false
                            dialBackend: DialBackend {
                                // Texts are formed with the quantity stored at the value's set.
                                onPrimaryQuantityChanged: setPrimaryValue(primaryValue)
                                onSecondaryQuantityChanged: setSecondaryValue(secondaryValue)
                                primaryName: cell.entry.primaryName()
                                primaryQuantity: cell.entry.primaryQuantity
                                primaryValue: cell.entry.primaryValue()
                                secondaryName: cell.entry.secondaryName()
                                secondaryQuantity: cell.entry.secondaryQuantity
                                tertiaryValue: cell.entry.tertiaryValue ? cell.entry.tertiaryValue() : -1.0
                                secondaryValue: cell.entry.secondaryValue()
                            }
                        }
                    }
                    Component {
                        id: measureFace
                        MeasureDialItem {
                            measure: root._m[cell.entry.measure]
                            showLap: root.showLap
                            showQueue: root.showQueue
                            queueAverage: root.showQueue ? root._m[cell.entry.queueAverage] : 0
                            targetValue: cell.entry.targetValue ? cell.entry.targetValue() : 0
                            targetWarning: cell.entry.targetWarning ? cell.entry.targetWarning() : 0
                        }
                    }
                    Component {
                        id: balanceFace
                        BalanceDialItem {
                            measure: root._m[cell.entry.measure]
                            showLap: root.showLap
                            showQueue: root.showQueue
                            queueAverage: root.showQueue ? root._m[cell.entry.queueAverage] : 0
                        }
                    }
                    Component {
                        id: timeFace
                        TimeDialItem {
                            activityMetrics: root._m
                            showLap: root.showLap
                            showQueue: root.showQueue
                            queueTag: root._c.queueShortText
                            workoutLeft: root.workoutPlayer && root._faces.workoutOverview
                                         ? root._faces.workoutOverview.totalTimeToGo : ""
                        }
                    }
                    Component {
                        id: workoutTargetsFace
                        WorkoutTargetsDialItem {
                            workoutPlayer: root.workoutPlayer
                            activityMetrics: root._m
                        }
                    }
                    Component {
                        id: workoutOverviewFace
                        WorkoutOverviewDialItem { workoutPlayer: root.workoutPlayer }
                    }
                }
            }
        }
    }
}

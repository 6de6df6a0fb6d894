import QtQuick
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
    // The free-ride order and the workout layout: the table's cells of each, in the table's order.
    readonly property var _canonSim: _cellTable.filter(cell => cell.freeRide).map(cell => cell.id)
    readonly property var _canonWorkout: _cellTable.filter(cell => cell.workout).map(cell => cell.id)
    readonly property bool _hrPresent: _m.measures.heartRate.currentValue > -1
    readonly property bool _cadPresent: _m.measures.cadence.currentValue > -1
    readonly property bool _balPresent: _m.measures.balance.currentValue > -1
    readonly property var _presetCells: workoutPlayer ? _canonWorkout : _canonSim.filter(function(id) {
        return MetricsPresets.has(_c.metricsPresetVal, id)
    })
    readonly property int _presetCount: _presetCells.length
    readonly property int _zoomCount: _presetCount - (_presetCells.indexOf("balance") >= 0 && !_balPresent ? 1 : 0)
    readonly property real _dialZoom: fillWidth ? 1.0 : Math.min(1.5, Math.max(1.0, 7 / Math.max(1, _zoomCount)))
    readonly property bool _horizontal: _c.metricsHorizontally
    // Stacked in a column, the cells stand this far apart: the second row of
    // one would otherwise lie against the label of the next and read as its heading.
    readonly property real _columnGap: _horizontal ? 0 : 16
    readonly property real _cellPitch: _designCellHeight + _columnGap
    readonly property real _rowHeight: _horizontal ? _designCellHeight
                                                   : _cellPitch * activeCount - _columnGap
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

    // Every cell the bar can show, in the order they are drawn and stand in
    // the row: whether a free ride or a workout shows it, its face and what
    // the face shows, each binding a function. Which of the free-ride cells
    // a ride shows is its preset's (MetricsPresets). In the workout layout the
    // power target stands beside the power, and the cadence, which carries the
    // cadence target, follows; the balance stands beside the power it splits.
    readonly property var _cellTable: [
        { id: "speedToGo", workout: true, face: "DialItem", backend: {
              primaryQuantity: () => Quantities.Speed, secondaryQuantity: () => Quantities.Distance,
              primaryName: () => qsTr("SPD"), secondaryName: () => qsTr("TO GO"),
              // The figures as the ride holds them: the ride feeds the speed
              // from its start, and its distances to go stop at zero.
              primaryValue: () => root._m.measures.speed.currentValue,
              secondaryValue: () => root._m.distanceToGo } },
        { id: "speed", freeRide: true, face: "MeasureDialItem",
          bind: root._measureBindings("speed") },
        { id: "power", freeRide: true, workout: true, face: "MeasureDialItem",
          bind: root._measureBindings("power"),
          overlay: "PowerZoneBar", overlayBind: { relativePower: () => root._m.relativePowerValue } },
        { id: "workoutTargets", workout: true, face: "WorkoutTargetsDialItem",
          bind: { workoutPlayer: () => root.workoutPlayer, activityMetrics: () => root._m },
          overlay: "PowerTargetArrow", overlayBind: {
              target: () => root.workoutPlayer && root._faces.workoutTargets
                            ? root._faces.workoutTargets.targetWatts : 0,
              power: () => root._m.measures.power.currentValue,
              inset: () => root._theme ? root._theme.metricsLabelInset : 8 } },
        { id: "balance", freeRide: true, face: "BalanceDialItem",
          bind: root._measureBindings("balance") },
        { id: "cadence", freeRide: true, workout: true, face: "MeasureDialItem",
          bind: Object.assign(root._measureBindings("cadence"), {
              // A workout's cadence target, and how far the rider is off it.
              targetValue: () => root.workoutPlayer && root._faces.workoutTargets
                                 ? root._faces.workoutTargets.targetCadence : 0,
              targetWarning: () => root._faces.workoutTargets ? root._faces.workoutTargets.cadenceWarning : 0 }) },
        { id: "hr", freeRide: true, workout: true, face: "MeasureDialItem",
          bind: root._measureBindings("heartRate") },
        { id: "slope", freeRide: true, face: "DialItem",
          bind: { primaryAttention: () => root._c.usingVirtualSpeed }, backend: {
              primaryQuantity: () => Quantities.Grade, secondaryQuantity: () => Quantities.Altitude,
              primaryName: () => qsTr("SLP"),
              secondaryName: () => !root._m.showElevationGain ? qsTr("ALT")
                                   : root.showQueue ? qsTr("Q GAIN") : qsTr("GAIN"),
              primaryValue: () => root._m.slope,
              tertiaryValue: () => !root._m.showElevationGain ? -1.0
                                   : root.showQueue ? root._m.queueElevationToGo : root._m.elevationToGo,
              secondaryValue: () => !root._m.showElevationGain ? root._m.elevation
                                    : root.showQueue ? root._m.queueElevationGain : root._m.elevationGain } },
        { id: "workoutOverview", workout: true, face: "WorkoutOverviewDialItem",
          bind: { workoutPlayer: () => root.workoutPlayer } },
        { id: "distance", freeRide: true, face: "DialItem", backend: {
              primaryQuantity: () => Quantities.Distance, secondaryQuantity: () => Quantities.Distance,
              primaryName: () => qsTr("DST"), secondaryName: () => root.showLap ? qsTr("LAP") : qsTr("TO GO"),
              primaryValue: () => root.showQueue ? root._m.queueDistanceTravelled : root._m.distanceTravelled,
              secondaryValue: () => root.showLap ? root._m.lapDistanceTravelled
                                    : root.showQueue ? root._m.queueDistanceToGo : root._m.distanceToGo } },
        { id: "time", freeRide: true, workout: true, face: "TimeDialItem", bind: {
              activityMetrics: () => root._m, showLap: () => root.showLap, showQueue: () => root.showQueue,
              queueTag: () => root._c.queueShortText,
              workoutLeft: () => root.workoutPlayer && root._faces.workoutOverview
                                 ? root._faces.workoutOverview.totalTimeToGo : "" } },
    ]
    // What every face is shown with.
    readonly property var _faceBindings: ({ hudTheme: () => root._theme,
                                            overVideo: () => root._c.showTransparentProfile,
                                            renderScale: () => root._scale })
    // A face over a live measure (by its name in ActivityMetrics' table): its
    // current value, and the ride's, this lap's or the ride queue's average.
    function _measureBindings(name) {
        return { measure: () => root._m.measures[name], showLap: () => root.showLap, showQueue: () => root.showQueue,
                 queueAverage: () => root.showQueue ? root._m.queueAverages[name] : 0 }
    }
    // The cells' faces by id, for the figures one cell takes from another.
    property var _faces: ({})
    function _faceLoaded(id, face) {
        const faces = Object.assign({}, _faces)
        faces[id] = face
        _faces = faces
    }

    // The workout is one lap: a workout ride starts with lap figures.
    onWorkoutPlayerChanged: showLap = workoutPlayer !== null
    Component.onCompleted: showLap = workoutPlayer !== null

    // Where the cells draw their labels and units (RideDialCell).
    readonly property Item _labelLayer: panel
    // The panel's place in the row.
    readonly property real _panelX: _horizontal ? (theRow.width - _panelWidth) / 2 : 0
    readonly property real _panelY: _horizontal ? 0 : 15 / Math.max(0.0001, _scale)
    readonly property real _panelWidth: _horizontal ? cellWidth * activeCount : cellWidth
    readonly property real _panelHeight: _rowHeight
    // The panel's right edge in the bar's own coordinates, for a host that
    // keeps its own items clear of the figures.
    readonly property real panelRight: theRow.x + (_panelX + _panelWidth) * _scale
    // A place in the row widened to whole pixels of the window. What moves the
    // row on the window is the bar's own place and size: they are read here
    // so that a binding over the frame follows them.
    function _pixelFrame(left, top, width, height) {
        const moved = [x, y, root.width, root.height, theRow.x, theRow.y, theRow.width, _scale]
        const ratio = Screen.devicePixelRatio
        const from = theRow.mapToItem(null, left, top)
        const to = theRow.mapToItem(null, left + width, top + height)
        const start = theRow.mapFromItem(null, Math.floor(from.x * ratio) / ratio, Math.floor(from.y * ratio) / ratio)
        const end = theRow.mapFromItem(null, Math.ceil(to.x * ratio) / ratio, Math.ceil(to.y * ratio) / ratio)
        return Qt.rect(start.x, start.y, end.x - start.x, end.y - start.y)
    }

    function _cellX(cellId) {
        return _horizontal ? cellWidth * Math.max(0, slot(cellId)) : 0
    }
    function _cellY(cellId) {
        return _horizontal ? 0 : _cellPitch * Math.max(0, slot(cellId))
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

        // The panel, its boxes and separators, and the cells' labels and
        // units: drawn once into one cached layer at the window's scale, and
        // drawn again only when one of them changes, not with every picture
        // of the video or every reading. The panel is widened to whole pixels
        // of the window, so that the layer's texels lie on the window's
        // pixels and its texts look as they would without it; so the layer
        // is read texel for pixel, without the filtering that would mix
        // four texels into each pixel, the same picture at a third less
        // of the software rasteriser's work over the whole panel.
        Rectangle {
            id: background
            objectName: "dialBarPanel"
            readonly property rect frame: root._pixelFrame(root._panelX, root._panelY, root._panelWidth,
                                                           root._panelHeight)
            x: frame.x
            y: frame.y
            width: frame.width
            height: frame.height
            radius: root._theme ? root._theme.metricsPanelRadius : 0
            color: root._theme && root._theme.metricsCellBoxed ? "transparent" : root._panelColor
            layer.enabled: true
            layer.smooth: false
            layer.textureSize.width: Math.round(width * root._scale * Screen.devicePixelRatio)
            layer.textureSize.height: Math.round(height * root._scale * Screen.devicePixelRatio)
            layer.effect: LayerPicture {}

            // The panel's own place in the layer.
            Item {
                id: panel
                x: root._panelX - background.x
                y: root._panelY - background.y
                width: root._panelWidth
                height: root._panelHeight

                Repeater {
                    model: root._theme && root._theme.metricsCellBoxed ? root.activeCount : 0
                    Rectangle {
                        required property int index
                        x: root._horizontal ? root.cellWidth * index : 0
                        y: root._horizontal ? 0 : root._cellPitch * index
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
                        required property int index
                        readonly property int k: index + 1
                        visible: k < root.activeCount
                        color: root._theme ? root._theme.metricsSeparatorColor : root._constants.dialSeparator
                        x: root._horizontal ? root.cellWidth * k - 1 : 20
                        y: root._horizontal ? 20 : root._cellPitch * k - root._columnGap / 2 - 1
                        width: root._horizontal ? 2 : panel.width - 40
                        height: root._horizontal ? panel.height - 40 : 2
                    }
                }
            }
        }
        // The figures' own root in the scene: a clip (a rectangle, so a
        // scissor) is where the renderer starts a batch root, so a changed
        // figure rebuilds only the figures' batches, not the whole window's
        // scene; and below the bar's scale the figures of one size and
        // colour merge into one draw. It reaches a cell's height past the
        // row on every side, so no figure is ever cut.
        Item {
            objectName: "dialBarFiguresRoot"
            x: -root._designCellHeight
            y: -root._designCellHeight
            width: theRow.width + 2 * root._designCellHeight
            height: theRow.height + 2 * root._designCellHeight
            clip: true

            // The cells' figures and drawings, over the layer.
            Item {
                objectName: "dialBarFigures"
                x: root._panelX - parent.x
                y: root._panelY - parent.y
                width: root._panelWidth
                height: root._panelHeight

                // The cells, one for each entry of the table, all made once.
                Repeater {
                    model: root._cellTable.length
                    delegate: RideDialCell { bar: root }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Shapes
import velomira

// The whole workout from edge to edge during the ride: the interval blocks,
// the FTP line, where the rider is now, words on the current and the next
// interval, and the power actually ridden so far.
Item {
    id: strip

    property var workoutPlayer: null
    property var activityMetrics: null
    property real guiScale: 1
    property var paint: null
    property color bandColor: "#0b0f15"
    property real overlayOpacity: 1
    property real blockOpacity: 1

    readonly property bool hasPlayer: workoutPlayer !== null
    readonly property int rev: blocks.revision
    // The item's queries notify nothing: every binding that calls one also reads rev.
    readonly property real total: hasPlayer && rev >= 0 ? blocks.totalSeconds() : 0
    readonly property real now: hasPlayer ? Math.min(total, Math.max(0, workoutPlayer.workoutProgress * total)) : 0
    readonly property int current: hasPlayer ? workoutPlayer.currentIntervalNr : -1
    readonly property int ftp: hasPlayer ? workoutPlayer.ftp : 0
    readonly property real pxPerSecond: total > 0 ? blocks.width / total : 0
    readonly property real s: guiScale
    readonly property int labelPx: Math.max(RideText.smallestPixelSize,
                                            Math.round(17 * s * (paint ? paint.labelFontScale : 1)))
    // What the rider rides now (target, FTP share, time left) is the strip's largest figure.
    readonly property int keyPx: Math.max(labelPx + 4, Math.round(labelPx * 1.5))
    readonly property real topBand: Math.round(keyPx * 1.6)
    readonly property color lineLight: paint ? paint.gridlineColor : "#F2F2F2"
    readonly property color lineDark: paint ? paint.minorGridlineColor : "dimgray"
    readonly property string labelFamily: paint ? paint.labelFontFamily : ""
    readonly property string labelStyle: paint ? paint.labelFontStyleName : ""
    readonly property bool outlined: paint ? paint.labelOutlined : true
    readonly property var points: _points

    property var _points: []

    function mmss(sec) {
        const whole = Math.max(0, Math.round(sec))
        const rest = whole % 60
        return Math.floor(whole / 60) + ":" + (rest < 10 ? "0" : "") + rest
    }
    function durationText(sec) {
        const whole = Math.round(sec)
        return whole % 60 === 0 ? qsTr("%1 min").arg(whole / 60) : mmss(whole)
    }
    function wattsText(i) {
        if (rev < 0)
            return ""
        const a = Math.round(blocks.intervalWatts(i, false))
        const b = Math.round(blocks.intervalWatts(i, true))
        return a === b ? qsTr("%1 W").arg(a) : qsTr("%1–%2 W").arg(a).arg(b)
    }
    function pctText(i) {
        if (rev < 0 || ftp <= 0)
            return ""
        const w = (blocks.intervalWatts(i, false) + blocks.intervalWatts(i, true)) / 2
        return qsTr("%1% FTP").arg(Math.round(100 * w / ftp))
    }
    function rebuild() {
        const list = []
        const closed = trace.buckets
        for (let i = 0; i < closed.length; ++i)
            list.push(Qt.point(closed[i].t * pxPerSecond, blocks.yForWatts(closed[i].p)))
        _points = list
    }

    WorkoutPowerTrace {
        id: trace
        objectName: "workoutPowerTrace"
        bucketSeconds: strip.total > 0 && strip.width > 0 ? Math.max(1, strip.total / Math.max(1, strip.width / 2)) : 5
        onBucketsChanged: if (strip.visible) strip.rebuild()
    }

    Timer {
        objectName: "powerSampleTimer"
        interval: 1000
        repeat: true
        running: strip.hasPlayer && !strip.workoutPlayer.paused && !strip.workoutPlayer.finished
        onTriggered: {
            const measure = strip.activityMetrics ? strip.activityMetrics.measures.power : null
            trace.add(strip.now, measure ? measure.currentValue : 0)
        }
    }

    onWidthChanged: rebuild()
    onHeightChanged: rebuild()
    onVisibleChanged: if (visible) rebuild()
    onPxPerSecondChanged: rebuild()

    Item {
        id: chart
        objectName: "workoutChart"
        y: strip.topBand
        width: strip.width
        height: Math.max(0, strip.height - strip.topBand - Math.round(4 * strip.s))
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        WorkoutProfileItem {
            id: blocks
            objectName: "workoutBlocks"
            anchors.fill: parent
            opacity: strip.blockOpacity
            workoutPlayer: strip.workoutPlayer
            currentInterval: strip.current
            backgroundColor: strip.bandColor
            edgeWidth: Math.max(3, Math.round(4 * strip.s))
        }

        SteadyShape {
            objectName: "ftpLine"
            anchors.fill: parent
            opacity: strip.overlayOpacity
            ShapePath {
                strokeColor: strip.lineLight.a > 0 ? strip.lineLight : "transparent"
                strokeWidth: 2
                fillColor: "transparent"
                startX: 0; startY: blocks.yForFtp
                PathLine { x: chart.width; y: blocks.yForFtp }
            }
            ShapePath {
                strokeColor: strip.lineDark
                strokeWidth: 1
                fillColor: "transparent"
                startX: 0; startY: blocks.yForFtp - 0.5
                PathLine { x: chart.width; y: blocks.yForFtp - 0.5 }
            }
        }

        SteadyShape {
            objectName: "powerLine"
            anchors.fill: parent
            visible: strip.points.length >= 2
            ShapePath {
                strokeColor: Qt.rgba(0, 0, 0, 0.55)
                strokeWidth: Math.max(4, 5 * strip.s)
                fillColor: "transparent"
                joinStyle: ShapePath.RoundJoin
                capStyle: ShapePath.RoundCap
                PathPolyline { path: strip.points }
            }
            ShapePath {
                strokeColor: "white"
                strokeWidth: Math.max(2.5, 3 * strip.s)
                fillColor: "transparent"
                joinStyle: ShapePath.RoundJoin
                capStyle: ShapePath.RoundCap
                PathPolyline { path: strip.points }
            }
        }

    }

    // Outside the chart's layer: the line moves every tick and would draw the
    // whole multisampled layer again each time.
    Item {
        objectName: "nowLine"
        y: chart.y
        opacity: strip.overlayOpacity
        readonly property real lineWidth: Math.max(2, Math.round(3 * strip.s))
        x: strip.now * strip.pxPerSecond - lineWidth / 2
        width: lineWidth
        height: chart.height
        Rectangle {
            width: parent.lineWidth
            height: parent.height
            color: strip.lineLight.a > 0 ? strip.lineLight : "white"
        }
        Rectangle {
            width: 1
            height: parent.height
            color: strip.lineDark
        }
    }

    SteadyShape {
        id: nowTriangle
        objectName: "nowTriangle"
        anchors.fill: parent
        opacity: strip.overlayOpacity
        readonly property real cx: strip.now * strip.pxPerSecond
        readonly property real hw: Math.round(7 * strip.s)
        ShapePath {
            strokeColor: "transparent"
            fillColor: "white"
            startX: nowTriangle.cx - nowTriangle.hw; startY: strip.topBand - 1.2 * nowTriangle.hw
            PathLine { x: nowTriangle.cx + nowTriangle.hw; y: strip.topBand - 1.2 * nowTriangle.hw }
            PathLine { x: nowTriangle.cx; y: strip.topBand }
            PathLine { x: nowTriangle.cx - nowTriangle.hw; y: strip.topBand - 1.2 * nowTriangle.hw }
        }
    }

    // The words stand straight on the film above the chart: a dark plate under
    // each keeps them readable over a white sky or a green field alike.
    component LabelPlate: Rectangle {
        required property Text label
        required property real s
        readonly property real padX: Math.round(6 * s)
        readonly property real padY: Math.max(1, Math.round(2 * s))
        visible: label.visible && label.text !== ""
        x: label.x - padX
        y: label.y - padY
        width: label.width + 2 * padX
        height: label.height + 2 * padY
        radius: Math.round(4 * s)
        color: Qt.rgba(0, 0, 0, 0.7)
    }

    LabelPlate { objectName: "ftpLabelPlate"; label: ftpLabel; s: strip.s }
    LabelPlate { objectName: "currentIntervalPlate"; label: currentLabel; s: strip.s }
    LabelPlate { objectName: "nextIntervalPlate"; label: nextLabel; s: strip.s }

    // Not dimmed with the lines: the words read over a bright picture too.
    component StripLabel: Text {
        font.family: strip.labelFamily
        font.styleName: strip.labelStyle
        font.pixelSize: strip.labelPx
        style: strip.outlined ? Text.Outline : Text.Normal
        styleColor: "#353839"
    }

    StripLabel {
        id: ftpLabel
        objectName: "ftpLabel"
        text: qsTr("FTP %1 W").arg(strip.ftp)
        x: Math.round(6 * strip.s)
        y: Math.max(0, strip.topBand + blocks.yForFtp - height - 2)
        color: Qt.rgba(1, 1, 1, 0.9)
    }

    StripLabel {
        id: currentLabel
        objectName: "currentIntervalLabel"
        readonly property bool exists: strip.current >= 0 && strip.total > 0
        readonly property real startSeconds: exists && strip.rev >= 0 ? blocks.intervalStartSeconds(strip.current) : 0
        readonly property real seconds: exists && strip.rev >= 0 ? blocks.intervalSeconds(strip.current) : 0
        readonly property bool free: exists && strip.rev >= 0 ? blocks.intervalIsFree(strip.current) : false
        readonly property real secondsLeft: startSeconds + seconds - strip.now
        visible: exists
        text: !exists ? ""
              : free ? qsTr("Free ride  ·  %1 left").arg(strip.mmss(secondsLeft))
                     : [strip.wattsText(strip.current), strip.pctText(strip.current),
                        qsTr("%1 left").arg(strip.mmss(secondsLeft))].filter(t => t !== "").join("  ·  ")
        x: Math.min(strip.width - width - Math.round(6 * strip.s),
                    Math.max(Math.round(110 * strip.s), startSeconds * strip.pxPerSecond + Math.round(10 * strip.s)))
        y: Math.round((strip.topBand - height) / 2)
        color: "white"
        font.bold: true
        font.pixelSize: strip.keyPx
    }

    StripLabel {
        id: nextLabel
        objectName: "nextIntervalLabel"
        readonly property int next: strip.current + 1
        readonly property bool exists: strip.current >= 0 && strip.rev >= 0 && next < blocks.intervalCount()
        readonly property real startSeconds: exists ? blocks.intervalStartSeconds(next) : 0
        readonly property real seconds: exists ? blocks.intervalSeconds(next) : 0
        readonly property real startX: startSeconds * strip.pxPerSecond
        readonly property string pct: exists ? strip.pctText(next) : ""
        visible: exists && startX > currentLabel.x + currentLabel.width + 20 * strip.s && startX + width < strip.width
        text: !exists ? ""
              : blocks.intervalIsFree(next) ? qsTr("Next: %1 free ride").arg(strip.durationText(seconds))
                                            : qsTr("Next: %1 at %2").arg(strip.durationText(seconds))
                                                  .arg(strip.wattsText(next))
                                              + (pct !== "" ? " (" + pct.replace(" FTP", "") + ")" : "")
        x: startX + Math.round(8 * strip.s)
        y: Math.round((strip.topBand - height) / 2)
        color: Qt.rgba(1, 1, 1, 0.9)
    }
}

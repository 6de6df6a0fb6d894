import QtQuick
import "WorkoutGraphShape.js" as Shape

// A workout's power over time as power-zone coloured areas, with a dashed line
// at the rider's FTP. Draws nothing without an FTP; takes no input.
Item {
    id: graph

    property var powerSamples: []
    property int maxPowerWatts: 1
    property int workoutDurationSeconds: 1
    property int ftp: 0
    property color ftpLineColor: pal.mid
    property color curveColor: pal.highlight
    property bool raised: false
    property real edgeWidth: 2

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    // The top zone's purple nearly vanishes on a dark ground: there its
    // shapes get an outline in the purple lifted toward white.
    readonly property bool darkGround: pal.window.hslLightness < 0.5
    onDarkGroundChanged: canvas.requestPaint()

    function zoneForRelativePower(rp) {
        return Shape.zoneForRelativePower(rp)
    }

    function zoneColor(zone) {
        switch (zone) {
        case 0: return Qt.rgba(50 / 255, 139 / 255, 1, 1)
        case 1: return Qt.rgba(89 / 255, 192 / 255, 87 / 255, 1)
        case 2: return Qt.rgba(1, 204 / 255, 63 / 255, 1)
        case 3: return Qt.rgba(1, 103 / 255, 56 / 255, 1)
        case 4: return Qt.rgba(1, 49 / 255, 17 / 255, 1)
        default: return Qt.rgba(128 / 255, 0, 128 / 255, 1)
        }
    }

    function colorForRelativePower(rp) {
        return zoneColor(zoneForRelativePower(rp))
    }

    onFtpLineColorChanged: canvas.requestPaint()
    onCurveColorChanged: canvas.requestPaint()
    onRaisedChanged: canvas.requestPaint()
    onEdgeWidthChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        objectName: "workoutGraphCanvas"
        anchors.fill: parent

        // The areas as drawn, in the canvas's pixels; the list rows' small
        // graphs and the large one work them out alike.
        readonly property var runs: Shape.runs(graph.powerSamples, graph.workoutDurationSeconds,
                                               graph.maxPowerWatts, graph.ftp, width, height)
        onRunsChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        function outline(ctx, top, H) {
            ctx.beginPath()
            ctx.moveTo(top[0].x, H)
            for (const point of top)
                ctx.lineTo(point.x, point.y)
            ctx.lineTo(top[top.length - 1].x, H)
            ctx.closePath()
        }

        function lifted(c) {
            return Qt.rgba(c.r + (1 - c.r) * 0.4, c.g + (1 - c.g) * 0.4, c.b + (1 - c.b) * 0.4, 1)
        }

        function paintFlat(ctx, H) {
            for (const run of runs) {
                ctx.fillStyle = graph.zoneColor(run.zone)
                outline(ctx, run.top, H)
                ctx.fill()
                outlineOnDarkGround(ctx, run, H)
            }
        }

        function outlineOnDarkGround(ctx, run, H) {
            if (!graph.darkGround || run.zone !== 5)
                return
            const top = run.top
            const last = top.length - 1
            ctx.strokeStyle = lifted(graph.zoneColor(5))
            ctx.lineWidth = 1.5
            ctx.lineCap = "butt"
            ctx.lineJoin = "miter"
            ctx.beginPath()
            ctx.moveTo(top[0].x + 0.75, H)
            for (let k = 0; k <= last; ++k)
                ctx.lineTo(top[k].x + (k === 0 ? 0.75 : k === last ? -0.75 : 0), top[k].y + 0.75)
            ctx.lineTo(top[last].x - 0.75, H)
            ctx.stroke()
        }

        function paintRaised(ctx, H) {
            const e = Math.max(1, graph.edgeWidth)
            for (const run of runs) {
                const colour = graph.zoneColor(run.zone)
                const runTop = Math.min(...run.top.map(point => point.y))
                const gradient = ctx.createLinearGradient(0, runTop, 0, H)
                gradient.addColorStop(0, colour)
                gradient.addColorStop(1, Qt.rgba(colour.r * 0.7, colour.g * 0.7, colour.b * 0.7, 1))
                ctx.fillStyle = gradient
                outline(ctx, run.top, H)
                ctx.fill()
                outlineOnDarkGround(ctx, run, H)

                // The lighter edge lies inside the top; it does not run down a
                // step taller than 1.5 px.
                ctx.strokeStyle = lifted(colour)
                ctx.lineWidth = e
                ctx.lineCap = "butt"
                ctx.lineJoin = "miter"
                ctx.beginPath()
                ctx.moveTo(run.top[0].x, run.top[0].y + e / 2)
                for (let k = 1; k < run.top.length; ++k) {
                    const point = run.top[k]
                    const previous = run.top[k - 1]
                    if (point.x === previous.x && Math.abs(point.y - previous.y) > 1.5)
                        ctx.moveTo(point.x, point.y + e / 2)
                    else
                        ctx.lineTo(point.x, point.y + e / 2)
                }
                ctx.stroke()
            }
        }

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            const samples = graph.powerSamples
            if (!samples || samples.length < 2 || graph.workoutDurationSeconds <= 0 || graph.ftp <= 0)
                return
            const W = width
            const H = height
            if (graph.raised)
                paintRaised(ctx, H)
            else
                paintFlat(ctx, H)

            const S = Math.max(1, Math.max(graph.maxPowerWatts, graph.ftp) * 1.1)
            if (graph.ftp < S) {
                const y = H - graph.ftp / S * H
                ctx.lineWidth = graph.raised ? Math.max(1, graph.edgeWidth) : 1
                ctx.strokeStyle = graph.ftpLineColor
                ctx.setLineDash([4, 4])
                ctx.beginPath()
                ctx.moveTo(0, y)
                ctx.lineTo(W, y)
                ctx.stroke()
                ctx.setLineDash([])
            }
        }
    }
}

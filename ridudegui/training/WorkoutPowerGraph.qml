import QtQuick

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
        if (rp <= 0.55) return 0
        if (rp <= 0.75) return 1
        if (rp <= 0.90) return 2
        if (rp <= 1.05) return 3
        if (rp <= 1.21) return 4
        return 5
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

    onPowerSamplesChanged: canvas.requestPaint()
    onMaxPowerWattsChanged: canvas.requestPaint()
    onWorkoutDurationSecondsChanged: canvas.requestPaint()
    onFtpChanged: canvas.requestPaint()
    onFtpLineColorChanged: canvas.requestPaint()
    onCurveColorChanged: canvas.requestPaint()
    onRaisedChanged: canvas.requestPaint()
    onEdgeWidthChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        function cssColor(c) {
            return Qt.rgba(c.r, c.g, c.b, c.a)
        }

        function paintFlat(ctx, xs, ys, samples, H) {
            for (let k = 0; k + 1 < samples.length; ++k) {
                if (xs[k + 1] === xs[k])
                    continue
                const mean = (samples[k].p + samples[k + 1].p) / 2 / graph.ftp
                ctx.fillStyle = graph.colorForRelativePower(mean)
                ctx.beginPath()
                ctx.moveTo(xs[k], H)
                ctx.lineTo(xs[k], ys[k])
                ctx.lineTo(xs[k + 1], ys[k + 1])
                ctx.lineTo(xs[k + 1], H)
                ctx.closePath()
                ctx.fill()
                if (graph.darkGround && graph.zoneForRelativePower(mean) === 5) {
                    const c = graph.zoneColor(5)
                    ctx.strokeStyle = Qt.rgba(c.r + (1 - c.r) * 0.4, c.g + (1 - c.g) * 0.4, c.b + (1 - c.b) * 0.4, 1)
                    ctx.lineWidth = 1.5
                    ctx.beginPath()
                    ctx.moveTo(xs[k] + 0.75, H)
                    ctx.lineTo(xs[k] + 0.75, ys[k] + 0.75)
                    ctx.lineTo(xs[k + 1] - 0.75, ys[k + 1] + 0.75)
                    ctx.lineTo(xs[k + 1] - 0.75, H)
                    ctx.stroke()
                }
            }
        }

        function paintRaised(ctx, xs, ys, samples, H) {
            const e = Math.max(1, graph.edgeWidth)
            const last = samples.length - 1
            const zoneOf = k => graph.zoneForRelativePower(samples[k].p / graph.ftp)
            let i = 0
            while (i < last) {
                const zone = zoneOf(i)
                let j = i + 1
                while (j < last && zoneOf(j) === zone)
                    ++j
                let top = H
                for (let k = i; k < j; ++k)
                    top = Math.min(top, ys[k])
                const colour = graph.zoneColor(zone)
                const gradient = ctx.createLinearGradient(0, top, 0, H)
                gradient.addColorStop(0, colour)
                gradient.addColorStop(1, Qt.rgba(colour.r * 0.7, colour.g * 0.7, colour.b * 0.7, 1))
                ctx.fillStyle = gradient
                ctx.beginPath()
                ctx.moveTo(xs[i], H)
                ctx.lineTo(xs[i], ys[i])
                for (let k = i; k < j; ++k) {
                    ctx.lineTo(xs[k + 1], ys[k])
                    if (k + 1 < j)
                        ctx.lineTo(xs[k + 1], ys[k + 1])
                }
                ctx.lineTo(xs[j], H)
                ctx.closePath()
                ctx.fill()

                ctx.strokeStyle = Qt.rgba(colour.r + (1 - colour.r) * 0.4, colour.g + (1 - colour.g) * 0.4,
                                          colour.b + (1 - colour.b) * 0.4, 1)
                ctx.lineWidth = e
                ctx.lineCap = "butt"
                ctx.lineJoin = "miter"
                ctx.beginPath()
                ctx.moveTo(xs[i], ys[i] + e / 2)
                for (let k = i; k < j; ++k) {
                    ctx.lineTo(xs[k + 1], ys[k] + e / 2)
                    if (k + 1 < j) {
                        if (Math.abs(ys[k + 1] - ys[k]) <= 1.5)
                            ctx.lineTo(xs[k + 1], ys[k + 1] + e / 2)
                        else
                            ctx.moveTo(xs[k + 1], ys[k + 1] + e / 2)
                    }
                }
                ctx.stroke()
                i = j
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
            const S = Math.max(1, Math.max(graph.maxPowerWatts, graph.ftp) * 1.1)
            const xs = []
            const ys = []
            for (let k = 0; k < samples.length; ++k) {
                xs.push(samples[k].t / graph.workoutDurationSeconds * W)
                ys.push(H - samples[k].p / S * H)
            }
            if (graph.raised)
                paintRaised(ctx, xs, ys, samples, H)
            else
                paintFlat(ctx, xs, ys, samples, H)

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

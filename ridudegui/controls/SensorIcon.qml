import QtQuick

Canvas {
    id: icon

    property string kind: ""
    property bool active: false
    property color activeColor: "#7FFF7F"
    property color inactiveColor: "#9AA0A6"
    readonly property color glyphColor: active ? activeColor : inactiveColor

    implicitWidth: 24
    implicitHeight: 24

    onGlyphColorChanged: requestPaint()
    onKindChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        const S = Math.min(width, height)
        if (S <= 0)
            return
        const ox = (width - S) / 2
        const oy = (height - S) / 2
        const X = (u) => ox + u * S
        const Y = (v) => oy + v * S
        ctx.fillStyle = glyphColor
        ctx.strokeStyle = glyphColor
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        const fillPoly = (pts) => {
            ctx.beginPath(); ctx.moveTo(X(pts[0][0]), Y(pts[0][1]))
            for (let i = 1; i < pts.length; ++i) ctx.lineTo(X(pts[i][0]), Y(pts[i][1]))
            ctx.closePath(); ctx.fill()
        }
        const disc = (x, y, r) => { ctx.beginPath(); ctx.arc(X(x), Y(y), r * S, 0, 2 * Math.PI); ctx.fill() }
        const stroke = (a, b, w) => {
            ctx.lineWidth = w * S; ctx.beginPath(); ctx.moveTo(X(a[0]), Y(a[1])); ctx.lineTo(X(b[0]), Y(b[1])); ctx.stroke()
        }

        switch (kind) {
        case "pow":
            fillPoly([[0.58, 0.04], [0.24, 0.54], [0.46, 0.54], [0.40, 0.96], [0.78, 0.42], [0.54, 0.42]])
            break
        case "hr": {
            ctx.beginPath()
            ctx.moveTo(X(0.50), Y(0.32))
            ctx.bezierCurveTo(X(0.50), Y(0.25), X(0.41), Y(0.11), X(0.26), Y(0.11))
            ctx.bezierCurveTo(X(0.07), Y(0.11), X(0.07), Y(0.35), X(0.07), Y(0.35))
            ctx.bezierCurveTo(X(0.07), Y(0.50), X(0.27), Y(0.66), X(0.50), Y(0.85))
            ctx.bezierCurveTo(X(0.73), Y(0.66), X(0.93), Y(0.50), X(0.93), Y(0.35))
            ctx.bezierCurveTo(X(0.93), Y(0.11), X(0.74), Y(0.11), X(0.59), Y(0.11))
            ctx.bezierCurveTo(X(0.50), Y(0.25), X(0.50), Y(0.32), X(0.50), Y(0.32))
            ctx.closePath(); ctx.fill()
            ctx.globalCompositeOperation = "destination-out"
            ctx.lineWidth = 0.060 * S
            const pulse = [[0.00, 0.54], [0.30, 0.54], [0.38, 0.46], [0.46, 0.62], [0.54, 0.40], [0.62, 0.54], [1.00, 0.54]]
            ctx.beginPath(); ctx.moveTo(X(pulse[0][0]), Y(pulse[0][1]))
            for (let i = 1; i < pulse.length; ++i) ctx.lineTo(X(pulse[i][0]), Y(pulse[i][1]))
            ctx.stroke()
            ctx.globalCompositeOperation = "source-over"
            break
        }
        case "cad": {
            const c = [0.54, 0.42], e = [0.16, 0.84]
            ctx.lineWidth = 0.12 * S
            ctx.beginPath(); ctx.arc(X(c[0]), Y(c[1]), 0.36 * S, 0, 2 * Math.PI); ctx.stroke()
            stroke(c, e, 0.13)
            disc(0.54, 0.42, 0.05)
            const L = Math.hypot(e[0] - c[0], e[1] - c[1])
            const d = [(e[0] - c[0]) / L, (e[1] - c[1]) / L]
            const p = [(e[1] - c[1]) / L, -(e[0] - c[0]) / L]
            const hw = 0.16, hl = 0.055
            const pt = (sp, sd) => [e[0] + p[0] * hw * sp + d[0] * hl * sd, e[1] + p[1] * hw * sp + d[1] * hl * sd]
            fillPoly([pt(1, 1), pt(-1, 1), pt(-1, -1), pt(1, -1)])
            break
        }
        case "spd": {
            ctx.lineWidth = 0.10 * S
            ctx.beginPath(); ctx.arc(X(0.50), Y(0.60), 0.42 * S, 135 * Math.PI / 180, 405 * Math.PI / 180, false); ctx.stroke()
            const a = 305 * Math.PI / 180
            const q = [Math.cos(a + Math.PI / 2), Math.sin(a + Math.PI / 2)]
            fillPoly([[0.50 + 0.42 * Math.cos(a), 0.60 + 0.42 * Math.sin(a)],
                      [0.50 + 0.06 * q[0], 0.60 + 0.06 * q[1]],
                      [0.50 - 0.06 * q[0], 0.60 - 0.06 * q[1]]])
            disc(0.50, 0.60, 0.085)
            break
        }
        case "train": {
            const fr = 0.045, bw = 0.052
            disc(0.79, 0.71, 0.165)
            ctx.lineWidth = 0.05 * S
            ctx.beginPath(); ctx.arc(X(0.21), Y(0.71), 0.195 * S, 0, 2 * Math.PI); ctx.stroke()
            stroke([0.49, 0.71], [0.605, 0.45], fr); stroke([0.49, 0.71], [0.40, 0.48], fr)
            stroke([0.605, 0.45], [0.40, 0.48], fr); stroke([0.40, 0.48], [0.21, 0.71], fr)
            stroke([0.49, 0.71], [0.79, 0.71], fr); stroke([0.40, 0.48], [0.32, 0.45], fr)
            stroke([0.605, 0.45], [0.52, 0.31], bw); stroke([0.52, 0.31], [0.32, 0.45], bw)
            disc(0.585, 0.16, 0.085)
            stroke([0.605, 0.45], [0.55, 0.60], bw); stroke([0.55, 0.60], [0.49, 0.71], bw)
            stroke([0.605, 0.45], [0.665, 0.61], bw); stroke([0.665, 0.61], [0.60, 0.73], bw)
            disc(0.49, 0.71, 0.028)
            break
        }
        default:
            break
        }
    }
}

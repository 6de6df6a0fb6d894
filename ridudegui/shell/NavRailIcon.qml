import QtQuick

Canvas {
    id: icon

    property string kind: ""
    property color color: "#9AA0A6"

    implicitWidth: 26
    implicitHeight: 26

    onColorChanged: requestPaint()
    onKindChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        const S = Math.min(width, height)
        const ox = (width - S) / 2
        const oy = (height - S) / 2
        const X = (u) => ox + u * S
        const Y = (v) => oy + v * S
        ctx.strokeStyle = icon.color
        ctx.fillStyle = icon.color
        ctx.lineWidth = Math.max(1.5, 0.08 * S)
        ctx.lineJoin = "round"
        ctx.lineCap = "round"
        const circle = (cx, cy, r) => { ctx.beginPath(); ctx.arc(X(cx), Y(cy), r * S, 0, 2 * Math.PI) }

        switch (kind) {
        case "home":
            ctx.beginPath(); ctx.moveTo(X(0.10), Y(0.50)); ctx.lineTo(X(0.50), Y(0.14)); ctx.lineTo(X(0.90), Y(0.50)); ctx.stroke()
            ctx.beginPath(); ctx.moveTo(X(0.22), Y(0.42)); ctx.lineTo(X(0.22), Y(0.86)); ctx.lineTo(X(0.78), Y(0.86)); ctx.lineTo(X(0.78), Y(0.42)); ctx.stroke()
            ctx.fillRect(X(0.42), Y(0.60), 0.16 * S, 0.26 * S)
            break
        case "rides":
            ctx.beginPath(); ctx.moveTo(X(0.06), Y(0.62)); ctx.lineTo(X(0.34), Y(0.22)); ctx.lineTo(X(0.52), Y(0.46)); ctx.lineTo(X(0.68), Y(0.30)); ctx.lineTo(X(0.94), Y(0.62)); ctx.stroke()
            ctx.beginPath()
            ctx.moveTo(X(0.30), Y(0.94)); ctx.bezierCurveTo(X(0.36), Y(0.78), X(0.62), Y(0.80), X(0.52), Y(0.66))
            ctx.moveTo(X(0.70), Y(0.94)); ctx.bezierCurveTo(X(0.70), Y(0.82), X(0.82), Y(0.78), X(0.62), Y(0.66))
            ctx.stroke()
            break
        case "challenges":
            ctx.beginPath(); ctx.moveTo(X(0.28), Y(0.14)); ctx.lineTo(X(0.72), Y(0.14)); ctx.lineTo(X(0.68), Y(0.44))
            ctx.quadraticCurveTo(X(0.50), Y(0.64), X(0.32), Y(0.44)); ctx.closePath(); ctx.fill()
            ctx.beginPath()
            ctx.moveTo(X(0.28), Y(0.20)); ctx.quadraticCurveTo(X(0.08), Y(0.22), X(0.20), Y(0.40))
            ctx.moveTo(X(0.72), Y(0.20)); ctx.quadraticCurveTo(X(0.92), Y(0.22), X(0.80), Y(0.40))
            ctx.stroke()
            ctx.beginPath(); ctx.moveTo(X(0.50), Y(0.58)); ctx.lineTo(X(0.50), Y(0.76)); ctx.moveTo(X(0.32), Y(0.86)); ctx.lineTo(X(0.68), Y(0.86)); ctx.stroke()
            break
        case "training":
            circle(0.50, 0.56, 0.34); ctx.stroke()
            ctx.beginPath()
            ctx.moveTo(X(0.42), Y(0.10)); ctx.lineTo(X(0.58), Y(0.10))
            ctx.moveTo(X(0.50), Y(0.10)); ctx.lineTo(X(0.50), Y(0.22))
            ctx.moveTo(X(0.50), Y(0.56)); ctx.lineTo(X(0.64), Y(0.40))
            ctx.stroke()
            break
        case "settings":
            circle(0.50, 0.50, 0.25); ctx.stroke()
            circle(0.50, 0.50, 0.09); ctx.stroke()
            ctx.lineCap = "butt"
            ctx.lineWidth = Math.max(2.5, 0.12 * S)
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4
                ctx.beginPath()
                ctx.moveTo(X(0.50 + 0.27 * Math.cos(a)), Y(0.50 + 0.27 * Math.sin(a)))
                ctx.lineTo(X(0.50 + 0.40 * Math.cos(a)), Y(0.50 + 0.40 * Math.sin(a)))
                ctx.stroke()
            }
            break
        case "feedback": {
            const r = 0.12 * S
            ctx.beginPath()
            ctx.moveTo(X(0.22), Y(0.16)); ctx.lineTo(X(0.78), Y(0.16))
            ctx.arcTo(X(0.90), Y(0.16), X(0.90), Y(0.28), r)
            ctx.lineTo(X(0.90), Y(0.56))
            ctx.arcTo(X(0.90), Y(0.68), X(0.78), Y(0.68), r)
            ctx.lineTo(X(0.42), Y(0.68)); ctx.lineTo(X(0.24), Y(0.86)); ctx.lineTo(X(0.26), Y(0.68)); ctx.lineTo(X(0.22), Y(0.68))
            ctx.arcTo(X(0.10), Y(0.68), X(0.10), Y(0.56), r)
            ctx.lineTo(X(0.10), Y(0.28))
            ctx.arcTo(X(0.10), Y(0.16), X(0.22), Y(0.16), r)
            ctx.closePath(); ctx.stroke()
            for (let i = 0; i < 3; ++i) { circle(0.32 + 0.18 * i, 0.42, 0.045); ctx.fill() }
            break
        }
        case "theme": {
            const R = 0.38
            ctx.beginPath()
            ctx.arc(X(0.50), Y(0.50), R * S, 0.30 * Math.PI, 2.05 * Math.PI, false)
            ctx.quadraticCurveTo(X(0.58), Y(0.58), X(0.50 + R * Math.cos(0.30 * Math.PI)), Y(0.50 + R * Math.sin(0.30 * Math.PI)))
            ctx.stroke()
            const dots = [[0.34, 0.38], [0.52, 0.28], [0.68, 0.40], [0.36, 0.60]]
            for (const d of dots) { circle(d[0], d[1], 0.055); ctx.fill() }
            break
        }
        case "updates":
            ctx.beginPath(); ctx.moveTo(X(0.50), Y(0.12)); ctx.lineTo(X(0.50), Y(0.60)); ctx.stroke()
            ctx.beginPath(); ctx.moveTo(X(0.32), Y(0.44)); ctx.lineTo(X(0.50), Y(0.62)); ctx.lineTo(X(0.68), Y(0.44)); ctx.stroke()
            ctx.beginPath(); ctx.moveTo(X(0.14), Y(0.62)); ctx.lineTo(X(0.14), Y(0.84)); ctx.lineTo(X(0.86), Y(0.84)); ctx.lineTo(X(0.86), Y(0.62)); ctx.stroke()
            break
        default:
            break
        }
    }
}

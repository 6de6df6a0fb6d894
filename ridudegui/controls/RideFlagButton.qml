import QtQuick
import QtQuick.Controls
import velomira

Item {
    id: button

    property string kind: "favorite"
    property bool on: false
    property color offColor: palette.windowText
    readonly property color onColor: "#FFC107"
    property int size: 22

    signal clicked()

    readonly property string tipText: kind === "website" ? qsTr("On the website")
                                    : kind === "scheduled" ? (on ? qsTr("Remove from scheduled rides") : qsTr("Add to scheduled rides"))
                                    : (on ? qsTr("Remove from favorites") : qsTr("Add to favorites"))

    implicitWidth: size + 8
    implicitHeight: size + 8

    Accessible.role: Accessible.Button
    Accessible.name: tipText

    // Reached by Tab as by the pointer, and pressed with Space or Return. A
    // click never takes the focus, so the ring shows the keyboard's alone.
    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            button.clicked()
    }
    FocusRing { shown: button.activeFocus; controlRadius: width / 2 }

    ToolTip.visible: mouse.containsMouse
    ToolTip.delay: 600
    ToolTip.text: tipText

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.offColor
        opacity: mouse.pressed ? 0.20 : mouse.containsMouse ? 0.10 : 0
    }

    Canvas {
        id: glyph
        anchors.centerIn: parent
        width: button.size
        height: button.size
        readonly property color tint: button.on ? button.onColor
                                               : Qt.rgba(button.offColor.r, button.offColor.g, button.offColor.b, 0.62)
        onTintChanged: requestPaint()
        Connections {
            target: button
            function onOnChanged() { glyph.requestPaint() }
            function onKindChanged() { glyph.requestPaint() }
        }

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            const S = Math.min(width, height)
            const P = (v) => v * S
            ctx.strokeStyle = tint
            ctx.fillStyle = tint
            ctx.lineWidth = Math.max(1.4, S * 0.075)
            ctx.lineJoin = "round"
            ctx.lineCap = "round"
            ctx.beginPath()
            if (button.kind === "website") {
                ctx.arc(P(0.50), P(0.50), 0.38 * S, 0, 2 * Math.PI); ctx.stroke()
                ctx.beginPath(); ctx.ellipse(P(0.34), P(0.12), P(0.32), P(0.76)); ctx.stroke()
                ctx.beginPath()
                ctx.moveTo(P(0.12), P(0.50)); ctx.lineTo(P(0.88), P(0.50))
                ctx.moveTo(P(0.17), P(0.32)); ctx.lineTo(P(0.83), P(0.32))
                ctx.moveTo(P(0.17), P(0.68)); ctx.lineTo(P(0.83), P(0.68))
                ctx.stroke()
            } else if (button.kind === "scheduled") {
                ctx.moveTo(P(0.18), P(0.74)); ctx.lineTo(P(0.82), P(0.74))
                ctx.quadraticCurveTo(P(0.72), P(0.64), P(0.72), P(0.46))
                ctx.bezierCurveTo(P(0.72), P(0.24), P(0.62), P(0.14), P(0.50), P(0.14))
                ctx.bezierCurveTo(P(0.38), P(0.14), P(0.28), P(0.24), P(0.28), P(0.46))
                ctx.quadraticCurveTo(P(0.28), P(0.64), P(0.18), P(0.74))
                ctx.closePath()
                if (button.on) ctx.fill(); else ctx.stroke()
                ctx.beginPath(); ctx.arc(P(0.50), P(0.84), 0.07 * S, 0, 2 * Math.PI); ctx.fill()
            } else {
                ctx.moveTo(P(0.50), P(0.85))
                ctx.bezierCurveTo(P(0.20), P(0.64), P(0.07), P(0.47), P(0.10), P(0.32))
                ctx.bezierCurveTo(P(0.13), P(0.16), P(0.37), P(0.10), P(0.50), P(0.29))
                ctx.bezierCurveTo(P(0.63), P(0.10), P(0.87), P(0.16), P(0.90), P(0.32))
                ctx.bezierCurveTo(P(0.93), P(0.47), P(0.80), P(0.64), P(0.50), P(0.85))
                ctx.closePath()
                if (button.on) ctx.fill(); else ctx.stroke()
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import velomira

// The module's busy indicator: a short arc in the theme's highlight that
// turns over a faint ring. It turns only while running and shown, so a page
// that is waiting draws frames only while the rider can see it waiting.
BusyIndicator {
    id: control

    readonly property real ringSize: Math.min(availableWidth, availableHeight)
    readonly property real stroke: Math.max(2, ringSize / 10)
    readonly property real ringRadius: (ringSize - stroke) / 2

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitWidth: 32
    implicitHeight: 32
    padding: 0

    // Qt 6.4's QML animation timer stays registered with nothing to animate
    // when the ring starts turning and an event posted just before stops it,
    // while another animation that ended in the same pass of the event loop
    // waits to release the timer (the Training page's header turns for a few
    // milliseconds as the page shows): the threaded render loop then draws the
    // window at its full frame rate until some other animation ends. An
    // animation that runs to its end releases the timer once nothing else
    // runs, so each time the ring stops, one a millisecond long follows.
    QtObject {
        id: released
        property real step: 0
    }
    NumberAnimation {
        id: release
        target: released
        property: "step"
        from: 0
        to: 1
        duration: 1
    }

    contentItem: SteadyShape {
        implicitWidth: 32
        implicitHeight: 32
        visible: control.running

        ShapePath {
            strokeColor: ThemeColors.busyRing
            strokeWidth: control.stroke
            fillColor: "transparent"
            PathAngleArc {
                centerX: control.availableWidth / 2
                centerY: control.availableHeight / 2
                radiusX: control.ringRadius
                radiusY: control.ringRadius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: pal.highlight
            strokeWidth: control.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: control.availableWidth / 2
                centerY: control.availableHeight / 2
                radiusX: control.ringRadius
                radiusY: control.ringRadius
                startAngle: -90
                sweepAngle: 100
            }
        }

        // Turned on the GUI thread, not by a render-thread animator: such an
        // animator's stop reaches the render thread only with the window's
        // next sync, and while the window drives its animations by a timer
        // (two windows shown, or a display that does not throttle) a stop
        // that changes nothing else on screen brings none, so the ring went
        // on turning unseen at full frame rate. Here a stopped turn asks for
        // no frame.
        NumberAnimation on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: control.running && control.visible
            onRunningChanged: if (!running) release.start()
        }
    }
}

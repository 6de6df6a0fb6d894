import QtQuick
import velomira

Rectangle {
    id: strip

    property real progress: 0
    property color fillColor: ThemeColors.success
    property color trackColor: ThemeColors.progressTrack

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitHeight: 8
    radius: height / 2
    color: trackColor

    Rectangle {
        objectName: "fill"
        x: 0
        y: 0
        // A progress that is not a number shows an empty fill.
        width: isNaN(strip.progress) ? 0 : strip.width * Math.max(0, Math.min(1, strip.progress))
        height: strip.height
        radius: strip.radius
        color: strip.fillColor
    }
}

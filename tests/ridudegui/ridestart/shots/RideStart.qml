import QtQuick
import velomira

// The ride-start page at the shell's page size.
Rectangle {
    id: root
    property var rideStart: null
    width: 1100
    height: 680
    color: pal.window
    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    RideDetails { anchors.fill: parent; m: root.rideStart }
}

import QtQuick

// The power-zone bar over the power cell: the lower zones' colours up to the
// rider's own, grown from the cell's foot by the power over the FTP.
Item {
    id: root
    // The rider's power over the FTP; the bar is full at 2.
    property real relativePower: 0

    Rectangle {
        objectName: "powerZoneBar"
        readonly property real baseHeight: root.height - 6
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 3
        width: root.width / 10
        height: Math.min(2, Math.max(0, root.relativePower)) / 2 * baseHeight
        color: "transparent"
        clip: true
        Rectangle {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.baseHeight
            gradient: Gradient {
                GradientStop { position: 0; color: "#800080" }
                GradientStop { position: 0.325; color: "#800080" }
                GradientStop { position: 0.435; color: "#FF3111" }
                GradientStop { position: 0.51; color: "#FF6738" }
                GradientStop { position: 0.59; color: "#FFCC3F" }
                GradientStop { position: 0.675; color: "#59C057" }
                GradientStop { position: 0.775; color: "#328BFF" }
                GradientStop { position: 1; color: "#328BFF" }
            }
        }
    }
}

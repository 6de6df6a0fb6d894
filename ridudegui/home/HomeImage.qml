import QtQuick

// A picture of Home and Challenges: cropped to fill, a quiet placeholder
// while there is none or it failed.
Item {
    id: root
    property string source: ""
    property real radius: 8
    property bool fit: false

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.10)
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        clip: true
        color: "transparent"
        Image {
            anchors.fill: parent
            source: root.source
            fillMode: root.fit ? Image.PreserveAspectFit : Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            visible: status === Image.Ready
        }
    }
}

import QtQuick

Item {
    id: root

    readonly property color navy: "#0c1422"
    readonly property color accent: "#4c8dff"
    // The start-up's messages and version, from the splash's host.
    required property var splash
    readonly property var _splash: splash
    readonly property string fullVersion: _splash ? _splash.version : ""
    readonly property string majorVersion: fullVersion.split(".").slice(0, 2).join(".")

    width: 960
    height: 480

    Rectangle {
        anchors.fill: parent
        color: root.navy
    }

    Image {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Math.round(root.height * 760 / 508)
        source: "qrc:/res/splash-screen.jpg"
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        smooth: true
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.00; color: root.navy }
            GradientStop { position: 0.27; color: root.navy }
            GradientStop { position: 0.37; color: Qt.rgba(0.047, 0.078, 0.133, 0.88) }
            GradientStop { position: 0.50; color: Qt.rgba(0.047, 0.078, 0.133, 0.45) }
            GradientStop { position: 0.64; color: Qt.rgba(0.047, 0.078, 0.133, 0.0) }
        }
    }

    Image {
        id: logotype
        x: 48
        y: 140
        width: 250
        height: 66
        source: "qrc:/res/velomira-logotype.png"
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        smooth: true
        mipmap: true
    }

    Text {
        x: 51
        y: logotype.y + logotype.height + 8
        text: root.majorVersion
        color: root.accent
        font.family: "Inter"
        font.pixelSize: 18
        font.letterSpacing: 2
    }

    Text {
        x: 51
        y: logotype.y + logotype.height + 44
        text: qsTr("Real roads, for your smart trainer.")
        color: Qt.rgba(0.85, 0.886, 0.941, 0.70)
        font.family: "Inter"
        font.pixelSize: 13
    }

    Text {
        id: status
        x: 50
        width: 300
        y: root.height - 84 - height
        text: root._splash ? root._splash.message : ""
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.85)
        font.family: "Inter"
        font.pixelSize: 11
        font.weight: Font.Medium
        font.letterSpacing: 1.8
        font.capitalization: Font.AllUppercase
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }

    Rectangle {
        id: track
        x: 50
        y: root.height - 76
        width: 220
        height: 2
        radius: 1
        color: Qt.rgba(1, 1, 1, 0.12)
        clip: true

        Rectangle {
            id: bar
            width: 70
            height: track.height
            radius: 1
            color: root.accent
            y: 0
            NumberAnimation on x {
                from: -70
                to: track.width
                duration: 1600
                easing.type: Easing.InOutSine
                loops: Animation.Infinite
                // The splash outlives its window; a hidden window's endless
                // animation would keep every other window drawing, and behind
                // a dialog waiting for the rider it shows nothing.
                running: root.Window.visibility !== Window.Hidden
                         && !(root._splash && root._splash.waitingForRider)
            }
        }
    }

    Text {
        id: footer
        x: 50
        width: 380
        y: root.height - 28 - height
        text: qsTr("\u00a9 %1 Velomira. All rights reserved.").arg(new Date().getFullYear())
              + "\n" + qsTr("Version %1").arg(root.fullVersion)
        textFormat: Text.PlainText
        // Small print, still read (4.5:1) on the navy.
        color: Qt.rgba(0.85, 0.886, 0.941, 0.6)
        font.family: "Inter"
        font.pixelSize: 10
        font.letterSpacing: 0.3
        font.capitalization: Font.AllUppercase
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.35
    }

    Image {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 26
        anchors.bottomMargin: 22
        width: 56
        height: 50
        source: "qrc:/res/symbols/4kuhd.png"
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        smooth: true
    }
}

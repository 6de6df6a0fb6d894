import QtQuick
import velomira

// The left/right split of the rider's power: the live pair on top, a
// two-tone band whose seam is the live split with a tick at dead centre, and
// the ride, lap or ride-queue average on the band.
Item {
    id: root
    width: 281.25
    height: 97.5

    property QtObject measure: Measure {}
    property bool showLap: false
    property bool showQueue: false
    property real queueAverage: 0
    property var hudTheme: null
    property bool overVideo: false
    property real renderScale: 1
    // Where the labels and units are drawn, when not on the face itself (DialText).
    property Item labelLayer: null

    function _share(value) {
        return isNaN(value) ? 0 : Math.floor(Math.max(0, value) + 0.5)
    }
    readonly property int leftNow: _share(measure ? measure.currentValue : -1)
    readonly property int rightNow: 100 - leftNow
    readonly property real avgRaw: _average.value
    readonly property int leftAvg: _share(avgRaw)
    readonly property int rightAvg: 100 - leftAvg

    DialAverage {
        id: _average
        measure: root.measure
        showLap: root.showLap
        showQueue: root.showQueue
        queueAverage: root.queueAverage
    }

    function _px(n) { return constants.atLeastSmallest(Math.floor(n * constants.fontScale + 0.5)) }

    DialPaint {
        id: constants
        hudTheme: root.hudTheme
        overVideo: root.overVideo
        renderScale: root.renderScale
        labelLayer: root.labelLayer
        // The band carries the second row's words: deep under light ink,
        // pale under dark ink, so that they read over any film.
        readonly property color leftColor: _darkInk ? "#8C328BFF" : "#CC1F5FC8"
        readonly property color rightColor: _darkInk ? "#8CFF6738" : "#CCC2410F"
    }

    Item {
        anchors.fill: parent

        DialText {
            id: primaryName
            paint: constants
            x: constants.labelInset
            y: 0
            width: (root.width - root.width * constants.valueColumnRatio) / 2
            height: root.height / 1.618
            //: Room for about three characters.
            text: qsTr("L/R")
            font.pixelSize: root._px(24)
        }
        DialText {
            id: primaryValue
            role: DialText.Figure
            paint: constants
            x: primaryName.x + primaryName.width
            y: -constants.valueRise(root._px(52))
            width: root.width - constants.labelInset - x
            height: primaryName.height - y
            text: root.leftNow + "/" + root.rightNow
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            smallest: root._px(32)
            font.pixelSize: root._px(52)
        }
        Item {
            id: band
            x: constants.labelInset
            y: primaryName.height
            width: root.width - 2 * constants.labelInset
            height: root.height - 4 - y

            Rectangle {
                id: leftBar
                width: band.width * root.leftNow / 100
                height: band.height
                radius: 3
                color: constants.leftColor
            }
            Rectangle {
                x: leftBar.width
                width: band.width - leftBar.width
                height: band.height
                radius: 3
                color: constants.rightColor
            }
            Rectangle {
                x: band.width / 2 - 1
                width: 2
                height: band.height
                color: "#C0FFFFFF"
            }
        }
        DialText {
            id: secondaryName
            paint: constants
            x: band.x + 4
            y: band.y
            height: band.height
            verticalAlignment: Text.AlignVCenter
            text: _average.name
            font.pixelSize: root._px(24)
        }
        DialText {
            id: secondaryValue
            role: DialText.Figure
            paint: constants
            x: secondaryName.x + secondaryName.width + 6
            y: band.y
            width: band.x + band.width - 4 - x
            height: band.height
            text: root.leftAvg + "/" + root.rightAvg
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            smallest: root._px(20)
            font.pixelSize: root._px(32)
        }
    }
}

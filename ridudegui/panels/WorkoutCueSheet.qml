import QtQuick
import velomira

// The running workout's intervals over the video: the workout's name, one
// line per interval, the current one taller, bold and with its progress bar.
// The list keeps the current interval near its top by itself.
Item {
    id: root

    property var workoutPlayer: null
    property alias guiScale: _guiState.guiScale
    property var guiControl: null

    readonly property var _model: workoutPlayer ? workoutPlayer.intervalListModel : null

    implicitWidth: contentRect.implicitWidth
    implicitHeight: contentRect.implicitHeight

    VmraConstants { id: constants }
    QtObject {
        id: _guiState
        property real guiScale: 0.2
        // One measurement of the longest summary sizes every row.
        readonly property real intervalItemHeight: 1.5 * root._textHeight
        readonly property real borderWidth: intervalItemHeight / 10
        // The room between the card's edge and its texts.
        readonly property real padding: Math.max(8, Math.round(0.6 * root._textHeight))
    }
    TextMetrics {
        id: fontMetrics
        font.family: constants.fontFamily
        font.pixelSize: Math.max(RideText.smallestPixelSize, Math.trunc(constants.panelFontSize * _guiState.guiScale))
        text: root._model ? root._model.maximumSummaryString : ""
    }
    readonly property real _textWidth: fontMetrics.text === "" ? 0 : fontMetrics.boundingRect.width
    readonly property real _textHeight: fontMetrics.text === "" ? 0 : fontMetrics.boundingRect.height

    Rectangle {
        id: contentRect
        objectName: "cueSheetPanel"
        // The rider's opacity, but never so see-through that a white sky
        // shows under the words: their outline alone does not carry them.
        readonly property color rideGround: root.guiControl ? root.guiControl.metricsBackgroundColorVal : constants.panelGround
        color: Qt.rgba(rideGround.r, rideGround.g, rideGround.b, Math.max(rideGround.a, 0.8))
        radius: 15
        implicitWidth: _cueSheet.width + 2 * _guiState.padding
        implicitHeight: column.height + 2 * _guiState.padding
        width: implicitWidth
        height: implicitHeight

        Column {
            id: column
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.topMargin: _guiState.padding
            anchors.leftMargin: _guiState.padding
            spacing: 2 * _guiState.borderWidth

            Rectangle {
                id: _header
                color: "transparent"
                width: _cueSheet.width
                height: name.height * 1.3
                anchors.horizontalCenter: parent.horizontalCenter
                Text {
                    id: name
                    objectName: "cueSheetName"
                    width: parent.width
                    anchors.centerIn: parent
                    text: root.workoutPlayer ? root.workoutPlayer.workoutName : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    horizontalAlignment: Text.AlignHCenter
                    color: constants.smokeWhite
                    style: Text.Outline
                    styleColor: constants.onyx
                    font.family: constants.fontFamily
                    font.pixelSize: fontMetrics.font.pixelSize
                }
                Rectangle {
                    id: spacer_hdr
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    color: ThemeColors.pictureSeparator
                }
            }

            ListView {
                id: _cueSheet
                objectName: "cueSheetList"
                property int nrVisibleRows: 1
                readonly property real h: _guiState.intervalItemHeight
                width: 1.1 * root._textWidth
                // Room for the rows whole: one of them current (1.4 h) and
                // the gaps between them, so no row is cut at either edge.
                height: h * (1.1 * nrVisibleRows + 0.3)
                spacing: h / 10
                clip: true
                interactive: false
                model: root._model
                onModelChanged: nrVisibleRows = model ? Math.max(1, Math.min(10, model.rowCount())) : 1
                currentIndex: root.workoutPlayer ? root.workoutPlayer.currentIntervalNr : -1
                // The current row stands one row and a gap below the top, so
                // the row before it is still wholly in view.
                highlightRangeMode: ListView.ApplyRange
                preferredHighlightBegin: 1.1 * h
                preferredHighlightEnd: 2.1 * h

                delegate: Rectangle {
                    id: intervalDelegateContentRect
                    readonly property bool current: model.currentInterval === true
                    objectName: "cueRow" + index
                    color: "transparent"
                    width: intervalSummary.width
                    height: current ? 1.4 * _cueSheet.h : _cueSheet.h

                    Rectangle {
                        id: spacer
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        color: ThemeColors.pictureSeparator
                    }
                    Rectangle {
                        id: currentIntervalProgressBar
                        objectName: "cueProgress"
                        visible: intervalDelegateContentRect.current
                        x: 10
                        y: 1
                        height: parent.height / 3
                        width: (parent.width - 20) * (root.workoutPlayer ? root.workoutPlayer.ratioOfCurrentInterval : 0)
                        color: constants.smokeWhite
                        radius: 3
                    }
                    Text {
                        id: intervalSummary
                        width: 1.1 * root._textWidth
                        height: _cueSheet.h
                        anchors.bottom: parent.bottom
                        anchors.right: parent.right
                        // Room for the outline of the last letter.
                        anchors.rightMargin: 2
                        horizontalAlignment: Text.AlignRight
                        verticalAlignment: Text.AlignVCenter
                        text: model.summary
                        textFormat: Text.PlainText
                        font.family: constants.fontFamily
                        font.pixelSize: fontMetrics.font.pixelSize
                        font.bold: intervalDelegateContentRect.current
                        color: intervalDelegateContentRect.current ? "#FFFAFA" : constants.smokeWhite
                        style: Text.Outline
                        styleColor: constants.onyx
                    }
                }
            }
        }
    }
}

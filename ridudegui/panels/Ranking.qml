import QtQuick
import velomira

// The in-ride leaderboard: the race standings over the video, windowed
// around the rider when the room is short. Hidden while there is at most one
// line.
Item {
    id: root

    property var competitors: emptyCompetitors
    property var guiControl: null
    property alias guiScale: _guiState.guiScale
    property real maxHeight: 0

    readonly property color _riderMarkerColor: guiControl && guiControl.hudTheme ? guiControl.hudTheme.riderMarkerColor
                                                                                  : "black"
    readonly property real _numberColumnWidth: fontMetrics.advanceWidth("99") * 0.75 + 2
    readonly property color _accent: _pal.highlight
    // The rider's own row: the accent, deepened and solid, so that its white
    // words read on it whatever the film shows (a bright accent took 2.5:1).
    readonly property color _riderBandColor: Qt.darker(ThemeColors.fillUnderText(_accent), 1.25)
    readonly property int _riderIndex: {
        for (let i = 0; i < rankingRepeater.count; ++i) {
            const item = rankingRepeater.itemAt(i)
            if (item && item.isRider)
                return i
        }
        return -1
    }
    readonly property real _rowHeight: rankingRepeater.count > 0 && rankingRepeater.itemAt(0)
                                       ? rankingRepeater.itemAt(0).height : 0
    readonly property int _rowsThatFit: maxHeight > 0 && _rowHeight > 0
                                        ? Math.max(1, Math.floor((maxHeight - header.height) / _rowHeight))
                                        : rankingRepeater.count
    readonly property int _firstShownRow: {
        const n = rankingRepeater.count
        if (_rowsThatFit >= n)
            return 0
        const centre = _riderIndex >= 0 ? _riderIndex : 0
        return Math.max(0, Math.min(n - _rowsThatFit, centre - Math.floor((_rowsThatFit - 1) / 2)))
    }

    width: contentRect.width
    implicitHeight: contentRect.height

    // A race clock form of the model's gap: "- 0m38s" reads "-0:38".
    function compactGap(s) {
        const text = (s === undefined || s === null) ? "" : ("" + s).trim()
        const m = text.match(/^([+-]?)\s*(?:(\d+)h)?(\d+)m(\d+)s$/)
        if (!m)
            return text
        const minutes = m[2] !== undefined ? m[2] + ":" + m[3].padStart(2, "0") : "" + parseInt(m[3], 10)
        return m[1] + minutes + ":" + m[4]
    }

    RaceCompetitors { id: emptyCompetitors }
    SystemPalette { id: _pal; colorGroup: SystemPalette.Active }
    VmraConstants { id: constants }
    QtObject {
        id: _guiState
        property real guiScale: 0.5
        // The rank numbers are the smallest text, at three quarters of this:
        // they stay at the ride screen's least text size.
        readonly property real fontSize: Math.max(constants.panelFontSize * guiScale, RideText.smallestPixelSize / 0.75)
        onFontSizeChanged: {
            fontMetrics.font.pixelSize = fontSize
            contentRect.width = contentRect.determineWidth()
        }
    }
    FontMetrics {
        id: fontMetrics
        font.family: constants.fontFamilyAlt
        font.styleName: constants.fontStyleAlt
        font.pixelSize: _guiState.fontSize
    }
    Connections {
        target: root.competitors
        ignoreUnknownSignals: true
        function onRankingAvailableChanged() {
            if (root.competitors.rankingAvailable)
                contentRect.width = contentRect.determineWidth()
        }
    }

    component RankingText: Text {
        color: constants.smokeWhite
        style: Text.Outline
        styleColor: constants.onyx
        font.family: constants.fontFamilyAlt
        font.styleName: constants.fontStyleAlt
        font.pixelSize: Math.round(_guiState.fontSize)
    }

    component MiniPin: PinShape {
        width: height * 0.7
        strokeColor: ThemeColors.pictureRim
        strokeWidth: 1
        smoothed: true
    }

    Rectangle {
        id: contentRect
        objectName: "rankingCard"
        visible: !!(root.competitors && root.competitors.rankingAvailable)
        // The rider's opacity, but never so see-through that a white sky
        // shows under the words: their outline alone does not carry them.
        readonly property color rideGround: root.guiControl ? root.guiControl.metricsBackgroundColorVal : constants.panelGround
        color: Qt.rgba(rideGround.r, rideGround.g, rideGround.b, Math.max(rideGround.a, 0.8))
        radius: 15
        height: rankingColumn.height
        // Drawn once into a picture of its own, and again only when a line
        // changes (the standings come once a second): over the video each
        // frame draws the card as that one picture, not its every text,
        // pin and band.
        layer.enabled: visible
        layer.effect: LayerPicture {}

        function determineWidth() {
            const model = root.competitors ? root.competitors.rankingListModel : null
            const longestName = model ? model.longestName() : ""
            const line1 = (fontMetrics.boundingRect(longestName).width
                           + fontMetrics.boundingRect("-1:00:00").width) * 1.15 + 8
            const line2 = (fontMetrics.boundingRect("0.0 W/kg  ·  00.0 km/h").width
                           + fontMetrics.boundingRect("+ 9.99 km").width) * 0.85 + 8
            return Math.max(line1, line2) + 16 + 4 + root._numberColumnWidth + 4 + fontMetrics.height * 0.56 + 6
        }
        Component.onCompleted: width = determineWidth()

        Column {
            id: rankingColumn
            width: contentRect.width
            spacing: 0

            Rectangle {
                id: header
                color: "transparent"
                border.width: 0
                width: contentRect.width
                height: headerText.height + 12
                RankingText {
                    id: headerText
                    objectName: "rankingHeader"
                    anchors.centerIn: parent
                    font.bold: true
                    text: root.competitors && root.competitors.raceFinished ? qsTr("Final Ranking") : qsTr("Live Ranking")
                }
            }

            Repeater {
                id: rankingRepeater
                model: root.competitors ? root.competitors.rankingListModel : null

                delegate: Rectangle {
                    id: row
                    readonly property int rank: model.rank
                    readonly property bool thisRider: model.thisRider
                    readonly property bool isRider: thisRider
                    readonly property bool lastShown: index === Math.min(rankingRepeater.count,
                                                                         root._firstShownRow + root._rowsThatFit) - 1

                    objectName: "rankingRow" + index
                    color: "transparent"
                    border.width: 0
                    visible: root._firstShownRow <= index && index < root._firstShownRow + root._rowsThatFit
                    width: root.width
                    height: rowMeasure.height * 2.4

                    Text {
                        id: rowMeasure
                        visible: false
                        text: "0"
                        font.family: constants.fontFamilyAlt
                        font.styleName: constants.fontStyleAlt
                        font.pixelSize: Math.round(_guiState.fontSize)
                    }

                    // The rider's band; its bottom corners follow the card's when it closes the card.
                    Rectangle {
                        id: riderBand
                        objectName: "riderBand"
                        visible: row.thisRider
                        anchors.fill: parent
                        anchors.leftMargin: 2
                        anchors.rightMargin: 2
                        anchors.topMargin: 2
                        anchors.bottomMargin: 1
                        radius: 6
                        color: root._riderBandColor
                        Rectangle {
                            visible: row.lastShown
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: parent.height / 2
                            color: parent.color
                            radius: contentRect.radius - 2
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.top: parent.top
                                height: parent.height / 2
                                color: parent.color
                            }
                        }
                    }

                    Rectangle {
                        id: spacer
                        anchors.top: parent.top
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 40
                        height: 1
                        color: ThemeColors.pictureSeparator
                    }

                    Item {
                        id: line1
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.topMargin: 2
                        height: (row.height - 4) * 0.55
                    }
                    Item {
                        id: line2
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: line1.bottom
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 3
                    }

                    RankingText {
                        id: numberText
                        visible: row.rank > 0
                        x: 4
                        width: root._numberColumnWidth
                        anchors.verticalCenter: line1.verticalCenter
                        horizontalAlignment: Text.AlignRight
                        opacity: 0.85
                        font.pixelSize: Math.round(_guiState.fontSize * 0.75)
                        text: row.rank
                    }
                    MiniPin {
                        id: rankPin
                        x: 4 + root._numberColumnWidth + 4
                        anchors.verticalCenter: line1.verticalCenter
                        height: Math.round(rowMeasure.height * 0.8)
                        fillColor: row.thisRider ? root._riderMarkerColor : model.color
                    }
                    RankingText {
                        id: nameRect
                        objectName: "rankingName"
                        anchors.left: rankPin.right
                        anchors.leftMargin: 6
                        anchors.right: timeDiffText.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: line1.verticalCenter
                        elide: Text.ElideRight
                        font.bold: true
                        font.pixelSize: Math.round(_guiState.fontSize * 1.15)
                        text: model.name
                    }
                    RankingText {
                        id: timeDiffText
                        objectName: "rankingGap"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: line1.verticalCenter
                        visible: !row.thisRider
                        font.bold: true
                        font.pixelSize: Math.round(_guiState.fontSize * 1.15)
                        text: root.compactGap(model.timeDifference)
                    }
                    RankingText {
                        id: wpkgText
                        objectName: "rankingSecondLine"
                        anchors.left: nameRect.left
                        anchors.right: distDiffText.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: line2.verticalCenter
                        elide: Text.ElideRight
                        opacity: 0.85
                        font.pixelSize: Math.round(_guiState.fontSize * 0.85)
                        text: {
                            const parts = []
                            if (Number(model.wpkg) >= 0)
                                parts.push(model.wpkg + " W/kg")
                            if (!row.thisRider && model.speed !== "")
                                parts.push(model.speed)
                            return parts.join("  ·  ")
                        }
                    }
                    RankingText {
                        id: distDiffText
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: line2.verticalCenter
                        visible: !row.thisRider
                        opacity: 0.85
                        font.pixelSize: Math.round(_guiState.fontSize * 0.85)
                        text: model.distDifference
                    }
                }
            }
        }
    }
}

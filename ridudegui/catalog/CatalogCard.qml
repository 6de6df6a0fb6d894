import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import velomira

// One ride of a catalogue tab. Everything shown is read from the back-end by
// row, again whenever its modelRevision moves: a recycled card's model roles
// may still hold the previous ride.
Rectangle {
    id: card

    required property var rlv
    required property int nrOfLiveRiders
    required property int index
    property var backend

    signal tapped()

    readonly property bool hasBackend: backend !== undefined && backend !== null
    readonly property var ride: hasBackend ? (backend.modelRevision, backend.rlvAt(index)) : rlv
    readonly property int liveRiders: !hasBackend || index < 0 ? 0 : (backend.modelRevision, Math.max(0, backend.liveRidersAt(index)))
    readonly property bool favorite: !hasBackend || index < 0 ? false : (backend.modelRevision, backend.isFavoriteAt(index))
    readonly property bool scheduled: !hasBackend || index < 0 ? false : (backend.modelRevision, backend.isScheduledAt(index))
    readonly property bool isSelected: hasBackend && backend.currentRow === index
    readonly property bool isHovered: hover.hovered && !isSelected

    readonly property bool darkTheme: palette.window.hslLightness < 0.5
    readonly property color selectedTint: ThemeColors.rideCardSelected
    readonly property color primaryColor: palette.text
    readonly property color secondaryColor: ThemeColors.mutedText

    // P: the application font's point size, which every text here is relative to.
    readonly property bool hasThumb: !!ride && ride.isWebRide && ("" + ride.imageUrl) !== ""
    readonly property bool showFlags: !!ride && ride.isWebRide
    readonly property bool showPill: hasBackend && !!ride && ride.valid && ride.isWebRide
    readonly property int pillWidth: Math.floor(pillMetrics.advanceWidth + 20)
    readonly property int pillHeight: Math.floor(pillMetrics.height + 6)
    // From the fixed height, not from the laid-out inner box: the picture is
    // asked for at this size, and a size that moved while the card is being
    // built would fetch and decode it once per value.
    readonly property int thumbHeight: Math.floor((implicitHeight - 24) * 0.9)
    readonly property int thumbWidth: Math.floor(thumbHeight * 16 / 9)
    // On a narrow card the figures line keeps its row and the pill moves up beside the country.
    readonly property bool pillUp: showPill && figures.implicitWidth > metricsColumn.width - pillWidth - 12

    TextMetrics { id: titleMetrics; text: "Mg"; font.family: "Inter"; font.pointSize: ThemeColors.fontHeadline; font.weight: Font.DemiBold }
    TextMetrics { id: bodyMetrics; text: "Mg"; font.family: "Inter"; font.pointSize: ThemeColors.fontBody }
    TextMetrics { id: pillMetrics; text: "Very Hard 9999"; font.family: "Inter"; font.pointSize: ThemeColors.fontSmall; font.bold: true }

    // Fixed by the text measures alone, so the list's height is a multiplication.
    implicitHeight: titleMetrics.height + 2 * bodyMetrics.height + 2 + 4 + 12 + 12
    radius: 14
    antialiasing: true
    color: isSelected ? selectedTint : isHovered ? ThemeColors.rideCardHover : ThemeColors.surface
    border.width: isSelected ? 1 : 0
    border.color: palette.highlight

    HoverHandler { id: hover }
    TapHandler {
        onTapped: {
            if (card.hasBackend)
                card.backend.selectRow(card.index)
            card.tapped()
        }
    }

    Item {
        id: completeRect
        anchors.fill: parent
        anchors.margins: 12
    }

    RideProfileItem {
        id: profile
        objectName: "cardProfile"
        rlv: card.ride
        showMarkers: false
        transparentBackground: true
        themeColor: card.palette.base
        antialiasing: true
        width: completeRect.width * (completeRect.width < 560 ? 0.28 : 0.40)
        height: completeRect.height * 0.90
        anchors.right: completeRect.right
        anchors.verticalCenter: completeRect.verticalCenter
    }

    Rectangle {
        id: thumbnail
        objectName: "cardThumbnail"
        visible: card.hasThumb
        width: card.thumbWidth
        height: card.thumbHeight
        anchors.left: completeRect.left
        anchors.verticalCenter: completeRect.verticalCenter
        radius: 10
        color: ThemeColors.surface2
        // The picture and its tag are cut by the rounded corners. The effect
        // finds the mask through its source: its parent is the card.
        readonly property Item cornerMask: thumbCorners.mask
        layer.enabled: visible && thumbCorners.masked
        layer.effect: OpacityMask { maskSource: source ? source.sourceItem.cornerMask : null }

        Image {
            id: thumb
            objectName: "cardPicture"
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            sourceSize.width: card.thumbWidth
            sourceSize.height: card.thumbHeight
            property string address: card.hasThumb ? "" + card.ride.imageUrl : ""
            source: address && card.thumbHeight > 0 ? "image://rides/" + encodeURIComponent(address) : ""
            Connections {
                target: card.hasBackend ? card.backend : null
                ignoreUnknownSignals: true
                function onImageReady(url) {
                    // Emptied, then bound again (not set to the address it
                    // held): the card may later show another row's ride.
                    if (("" + url) === thumb.address) {
                        thumb.source = ""
                        thumb.source = Qt.binding(() => thumb.address && card.thumbHeight > 0 ? "image://rides/" + encodeURIComponent(thumb.address) : "")
                    }
                }
            }
        }
        Rectangle {
            visible: card.hasBackend && card.backend.fourKEnabled && !!card.ride && card.ride.has4kVideo
            x: 6
            y: 6
            width: fourK.implicitWidth + 12
            height: fourK.implicitHeight + 4
            radius: 6
            color: ThemeColors.pictureTag
            border.width: 1
            border.color: ThemeColors.pictureEdge
            Label {
                id: fourK
                anchors.centerIn: parent
                text: "4K"
                color: "white"
                font.family: "Inter"
                font.bold: true
                font.pointSize: ThemeColors.fontTiny
            }
        }
        PictureCorners {
            id: thumbCorners
            anchors.fill: parent
            radius: 10
            // The card's own fill over the window behind it.
            backdrop: Qt.tint(card.palette.window, card.color)
        }
    }

    Item {
        id: metricsColumn
        anchors.top: completeRect.top
        anchors.bottom: completeRect.bottom
        anchors.left: card.hasThumb ? thumbnail.right : completeRect.left
        anchors.leftMargin: card.hasThumb ? 12 : 0
        anchors.right: profile.left
        anchors.rightMargin: 16

        Item {
            id: titleRow
            width: parent.width
            height: titleMetrics.height

            Label {
                objectName: "cardName"
                anchors.left: parent.left
                anchors.right: card.showFlags ? flagButtons.left : parent.right
                anchors.rightMargin: card.showFlags ? 8 : 0
                anchors.verticalCenter: parent.verticalCenter
                text: card.ride ? card.ride.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: card.primaryColor
                font.family: "Inter"
                font.pointSize: ThemeColors.fontHeadline
                font.weight: Font.DemiBold
            }
            Row {
                id: flagButtons
                visible: card.showFlags
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                RideFlagButton {
                    kind: "favorite"
                    size: Math.round(titleMetrics.height * 0.8)
                    on: card.favorite
                    offColor: card.primaryColor
                    onClicked: if (card.hasBackend) card.backend.toggleFavoriteAt(card.index)
                }
                RideFlagButton {
                    kind: "scheduled"
                    size: Math.round(titleMetrics.height * 0.8)
                    on: card.scheduled
                    offColor: card.primaryColor
                    onClicked: if (card.hasBackend) card.backend.toggleScheduledAt(card.index)
                }
            }
        }

        Item {
            id: subtitleRow
            y: titleRow.height + 2
            width: parent.width
            height: bodyMetrics.height

            Image {
                id: flag
                objectName: "cardFlag"
                readonly property bool shown: !!card.ride && card.ride.isWebRide && card.ride.country !== ""
                visible: shown
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height - 4
                width: status === Image.Ready && implicitHeight > 0 ? height * implicitWidth / implicitHeight : 0
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: shown ? "image://flags/" + card.ride.country : ""
                Connections {
                    target: card.hasBackend ? card.backend : null
                    ignoreUnknownSignals: true
                    function onFlagReady(country) {
                        if (card.ride && country === card.ride.country) {
                            flag.source = ""
                            flag.source = Qt.binding(() => flag.shown ? "image://flags/" + card.ride.country : "")
                        }
                    }
                }
            }
            Label {
                objectName: "cardCountry"
                anchors.left: flag.visible ? flag.right : parent.left
                anchors.leftMargin: flag.visible ? 6 : 0
                anchors.right: parent.right
                anchors.rightMargin: card.pillUp ? card.pillWidth + 12 : 0
                anchors.verticalCenter: parent.verticalCenter
                text: card.ride && card.ride.isWebRide ? card.ride.country : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: card.secondaryColor
                font.family: "Inter"
            }
        }

        Item {
            id: metricsRow
            y: subtitleRow.y + subtitleRow.height + 4
            width: parent.width
            height: bodyMetrics.height

            Label {
                id: figures
                objectName: "cardFigures"
                anchors.left: parent.left
                anchors.right: card.showPill && !card.pillUp ? pill.left : parent.right
                anchors.rightMargin: card.showPill && !card.pillUp ? 12 : 0
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                color: card.secondaryColor
                font.family: "Inter"
                // Only figures and the back-end's own texts go into this styled text.
                textFormat: Text.StyledText
                text: {
                    if (!card.hasBackend || !card.ride || !card.ride.valid)
                        return ""
                    // Written again in the rider's units when they change.
                    var parts = (card.backend.unitSystem, [card.backend.distanceTextFor(card.ride).trim(),
                                 card.backend.elevationTextFor(card.ride),
                                 card.backend.etaTextFor(card.ride)])
                    // A rating or a count of rides only when there is one: "0.0" and "0" say nothing.
                    if (card.ride.isWebRide && card.ride.rating > 0)
                        parts.push("<font color=\"#f5c542\">★</font> " + QuantityTexts.rating(card.ride.rating))
                    if (card.ride.isWebRide && card.ride.popularity > 0)
                        parts.push(QuantityTexts.rideCount(card.ride.popularity))
                    return parts.filter(p => p !== "").join("  ·  ")
                }
            }
            Rectangle {
                id: pill
                objectName: "difficultyPill"
                visible: card.showPill
                width: card.pillWidth
                height: card.pillHeight
                anchors.right: parent.right
                y: card.pillUp ? (subtitleRow.y - metricsRow.y) + (subtitleRow.height - height) / 2
                               : (metricsRow.height - height) / 2
                radius: height / 2
                color: card.hasBackend && card.ride ? ThemeColors.fillUnderText(card.backend.difficultyColor(card.ride))
                                                    : "transparent"
                Label {
                    anchors.centerIn: parent
                    text: card.hasBackend && card.ride ? card.backend.difficultyPillText(card.ride) : ""
                    color: "white"
                    font.family: "Inter"
                    font.bold: true
                    font.pointSize: ThemeColors.fontSmall
                }
            }
        }
    }

    Rectangle {
        objectName: "liveRidersTag"
        visible: !!card.ride && card.ride.isWebRide && card.liveRiders > 0
        anchors.top: completeRect.top
        anchors.right: completeRect.right
        width: liveRow.implicitWidth + 16
        height: liveText.implicitHeight + 6
        radius: height / 2
        color: ThemeColors.labelVeil
        Row {
            id: liveRow
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: ThemeColors.success
            }
            Label {
                id: liveText
                text: qsTr("%1\u00a0riding now").arg(card.liveRiders)
                color: card.secondaryColor
                font.family: "Inter"
                font.pointSize: ThemeColors.fontSmall
            }
        }
    }
}

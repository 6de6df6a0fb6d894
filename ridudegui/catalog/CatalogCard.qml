import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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

    readonly property color surface: Qt.alpha(palette.windowText, 0.045)
    readonly property color surfaceHover: Qt.alpha(palette.windowText, 0.065)
    readonly property bool darkTheme: palette.window.hslLightness < 0.5
    readonly property color selectedTint: Qt.alpha(palette.highlight, darkTheme ? 0.16 : 0.12)
    readonly property color primaryColor: palette.text
    readonly property color secondaryColor: Qt.alpha(primaryColor, 0.62)

    readonly property bool hasThumb: !!ride && ride.isWebRide && ("" + ride.imageUrl) !== ""
    readonly property bool showFlags: !!ride && ride.isWebRide
    readonly property int pillWidth: Math.floor(pillMetrics.advanceWidth + 20)
    readonly property int pillHeight: Math.floor(pillMetrics.height + 6)
    readonly property int thumbHeight: Math.floor(titleMetrics.height + 3 * bodyMetrics.height + 24)
    readonly property int thumbWidth: Math.floor(thumbHeight * 16 / 9)

    TextMetrics { id: titleMetrics; text: "Mg"; font.family: "Inter"; font.pointSize: Qt.application.font.pointSize + 3; font.weight: Font.DemiBold }
    TextMetrics { id: bodyMetrics; text: "Mg"; font.family: "Inter"; font.pointSize: Qt.application.font.pointSize }
    TextMetrics { id: pillMetrics; text: "Very Hard 9999"; font.family: "Inter"; font.pointSize: Qt.application.font.pointSize - 1; font.bold: true }

    implicitHeight: thumbHeight + 16
    radius: 12
    color: isSelected ? selectedTint : isHovered ? surfaceHover : surface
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

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 12

        Rectangle {
            Layout.preferredWidth: card.thumbWidth
            Layout.preferredHeight: card.thumbHeight
            visible: card.hasThumb
            radius: 8
            clip: true
            color: Qt.alpha(palette.windowText, 0.08)

            Image {
                id: thumb
                objectName: "cardPicture"
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                sourceSize.height: 320
                property string address: card.hasThumb ? "" + card.ride.imageUrl : ""
                source: address ? "image://rides/" + encodeURIComponent(address) : ""
                Connections {
                    target: card.hasBackend ? card.backend : null
                    ignoreUnknownSignals: true
                    function onImageReady(url) {
                        // Emptied, then bound again (not set to the address it
                        // held): the card may later show another row's ride.
                        if (("" + url) === thumb.address) {
                            thumb.source = ""
                            thumb.source = Qt.binding(() => thumb.address ? "image://rides/" + encodeURIComponent(thumb.address) : "")
                        }
                    }
                }
            }
            Rectangle {
                visible: card.hasBackend && card.backend.fourKEnabled && !!card.ride && card.ride.has4kVideo
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                width: fourK.implicitWidth + 10
                height: fourK.implicitHeight + 4
                radius: 4
                color: ThemeColors.pictureScrim
                Label { id: fourK; anchors.centerIn: parent; text: "4K"; color: "white"; font.bold: true; font.pointSize: Qt.application.font.pointSize - 2 }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.ride ? card.ride.name : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: card.primaryColor
                    font.family: "Inter"
                    font.pointSize: Qt.application.font.pointSize + 3
                    font.weight: Font.DemiBold
                }
                RideFlagButton {
                    visible: card.showFlags
                    kind: "favorite"
                    size: 18
                    on: card.favorite
                    offColor: card.primaryColor
                    onClicked: card.backend.toggleFavoriteAt(card.index)
                }
                RideFlagButton {
                    visible: card.showFlags
                    kind: "scheduled"
                    size: 18
                    on: card.scheduled
                    offColor: card.primaryColor
                    onClicked: card.backend.toggleScheduledAt(card.index)
                }
            }
            RowLayout {
                spacing: 6
                visible: !!card.ride && card.ride.country !== ""
                Image {
                    id: flag
                    objectName: "cardFlag"
                    visible: card.showFlags && status === Image.Ready && implicitWidth > 0
                    Layout.preferredHeight: bodyMetrics.height
                    Layout.preferredWidth: bodyMetrics.height * 4 / 3
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    source: card.showFlags && card.ride.country ? "image://flags/" + card.ride.country : ""
                    Connections {
                        target: card.hasBackend ? card.backend : null
                        ignoreUnknownSignals: true
                        function onFlagReady(country) {
                            if (card.ride && country === card.ride.country) {
                                flag.source = ""
                                flag.source = Qt.binding(() => card.showFlags && card.ride.country ? "image://flags/" + card.ride.country : "")
                            }
                        }
                    }
                }
                Label {
                    text: card.ride ? card.ride.country : ""
                    textFormat: Text.PlainText
                    color: card.secondaryColor
                    font.family: "Inter"
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Label {
                    objectName: "cardFigures"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    color: card.secondaryColor
                    font.family: "Inter"
                    // Only figures and the back-end's own texts go into this styled text.
                    textFormat: Text.StyledText
                    text: {
                        if (!card.hasBackend || !card.ride || !card.ride.valid)
                            return ""
                        var parts = [card.backend.distanceTextFor(card.ride).trim(),
                                     card.backend.elevationTextFor(card.ride),
                                     card.backend.etaTextFor(card.ride)]
                        // A rating or a count of rides only when there is one: "0.0" and "0" say nothing.
                        if (card.ride.isWebRide && card.ride.rating > 0)
                            parts.push("<font color=\"#f5c542\">★</font> " + card.ride.rating.toFixed(1))
                        if (card.ride.isWebRide && card.ride.popularity > 0)
                            parts.push(card.ride.popularity === 1 ? qsTr("1 ride") : qsTr("%1 rides").arg(card.ride.popularity))
                        return parts.filter(p => p !== "").join("  ·  ")
                    }
                }
                Rectangle {
                    objectName: "difficultyPill"
                    visible: card.hasBackend && !!card.ride && card.ride.valid && card.ride.isWebRide
                    Layout.preferredWidth: card.pillWidth
                    Layout.preferredHeight: card.pillHeight
                    radius: height / 2
                    color: card.hasBackend && card.ride ? card.backend.difficultyColor(card.ride) : "transparent"
                    Label {
                        anchors.centerIn: parent
                        text: card.hasBackend && card.ride ? card.backend.difficultyPillText(card.ride) : ""
                        color: "white"
                        font.family: "Inter"
                        font.bold: true
                        font.pointSize: Qt.application.font.pointSize - 1
                    }
                }
            }
            Label {
                visible: card.liveRiders > 0
                text: card.liveRiders === 1 ? qsTr("1 rider riding now") : qsTr("%1 riders riding now").arg(card.liveRiders)
                color: card.secondaryColor
                font.family: "Inter"
            }
            Item { Layout.fillHeight: true }
        }
    }
}

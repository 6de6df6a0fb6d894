import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import velomira

// What stands where a picture is not (yet) shown: a quiet plate in the
// theme's tint with the outline of a picture, hills under a sun, and a word
// that says why, so that a missing picture never reads as a blank or a black
// frame. While the picture loads a ring turns in the outline's place. Every
// screen's pictures use it, so a missing one looks the same everywhere. The
// caller fills its picture's area with it and sets `status`: the status of
// the picture's Image (Image.Null: there is none; Image.Loading; Image.Error).
Rectangle {
    id: holder
    objectName: "picturePlaceholder"

    property int status: Image.Null
    // Whether the caption is shown where there is room for it.
    property bool captioned: true
    // Whether a ring turns while loading; without it the outline stays.
    property bool turning: true
    readonly property bool loading: status === Image.Loading
    readonly property string caption: loading ? qsTr("Loading picture…")
                                    : status === Image.Error ? qsTr("Picture unavailable")
                                    : qsTr("No picture")
    readonly property real markSize: Math.max(0, Math.min(48, width * 0.3, height * (captionShown ? 0.4 : 0.6)))
    readonly property bool captionShown: captioned && height >= 72 && width >= 96

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    FontMetrics { id: metrics }
    readonly property font font: metrics.font

    // What the placeholder is drawn on: the theme's window, or the fixed
    // ground of a caller (a logo's light tile in every theme); its marks and
    // words take an ink that reads on it.
    property color ground: pal.window
    readonly property color inkBase: ThemeColors.inkOn(ground, pal.windowText)
    color: Qt.alpha(inkBase, 0.07)
    readonly property color ink: Qt.alpha(inkBase, 0.38)

    Item {
        id: mark
        objectName: "placeholderMark"
        width: holder.markSize
        height: Math.round(holder.markSize * 0.78)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: holder.captionShown ? -captionText.implicitHeight / 2 - 3 : 0
        visible: holder.markSize >= 12

        CalmBusyIndicator {
            anchors.centerIn: parent
            width: parent.height
            height: parent.height
            running: holder.loading && holder.turning && holder.visible
            visible: running
        }
        Rectangle {
            anchors.fill: parent
            visible: !(holder.loading && holder.turning)
            color: "transparent"
            radius: mark.width / 8
            border.width: Math.max(1.5, mark.width / 20)
            border.color: holder.ink
        }
        SteadyShape {
            anchors.fill: parent
            visible: !(holder.loading && holder.turning)
            ShapePath {
                strokeColor: "transparent"
                fillColor: holder.ink
                startX: mark.width * 0.12; startY: mark.height * 0.82
                PathLine { x: mark.width * 0.38; y: mark.height * 0.42 }
                PathLine { x: mark.width * 0.56; y: mark.height * 0.66 }
                PathLine { x: mark.width * 0.68; y: mark.height * 0.52 }
                PathLine { x: mark.width * 0.88; y: mark.height * 0.82 }
            }
            ShapePath {
                strokeColor: "transparent"
                fillColor: holder.ink
                PathAngleArc {
                    centerX: mark.width * 0.72; centerY: mark.height * 0.28
                    radiusX: mark.width * 0.08; radiusY: mark.width * 0.08
                    startAngle: 0; sweepAngle: 360
                }
            }
        }
    }

    Label {
        id: captionText
        objectName: "placeholderCaption"
        visible: holder.captionShown
        anchors.top: mark.bottom
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 16)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: holder.caption
        color: ThemeColors.inkOn(holder.ground, ThemeColors.mutedText)
        font.pointSize: ThemeColors.fontSmall
    }
}

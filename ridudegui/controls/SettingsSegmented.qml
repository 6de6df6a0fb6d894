import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

Item {
    id: control

    property var options: []
    property int currentIndex: 0
    property int controlWidth: 300
    readonly property bool dark: pal.window.hslLightness < 0.5
    readonly property int count: options ? options.length : 0
    readonly property real segmentWidth: (controlWidth - 6) / Math.max(1, count)
    readonly property bool fits: {
        if (count < 2)
            return false
        for (let i = 0; i < count; ++i) {
            if (metrics.advanceWidth(String(options[i])) + 20 > segmentWidth)
                return false
        }
        return true
    }

    signal activated(int index)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    Label { id: probe; visible: false }
    FontMetrics {
        id: metrics
        font.family: probe.font.family
        font.pointSize: probe.font.pointSize
        font.weight: Font.DemiBold
    }

    implicitWidth: controlWidth
    implicitHeight: 36
    Layout.preferredWidth: controlWidth
    opacity: enabled ? 1 : 0.45

    Rectangle {
        anchors.fill: parent
        visible: control.fits
        radius: 10
        color: ThemeColors.segmentTrack

        Row {
            anchors.fill: parent
            anchors.margins: 3
            Repeater {
                model: control.fits ? control.count : 0
                Button {
                    id: segment
                    required property int index
                    readonly property bool chosen: index === control.currentIndex
                    width: control.segmentWidth
                    height: parent.height
                    // Its ring stands over the neighbours it reaches into.
                    z: visualFocus ? 1 : 0
                    hoverEnabled: true
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: String(control.options[index])
                    Accessible.checked: chosen
                    onClicked: {
                        if (!chosen)
                            control.activated(index)
                    }
                    background: Rectangle {
                        radius: 8
                        color: segment.chosen ? pal.highlight
                             : segment.hovered ? ThemeColors.rowHover
                             : "transparent"
                        FocusRing { shown: segment.visualFocus; controlRadius: 8; gap: 1 }
                    }
                    contentItem: Label {
                        text: String(control.options[segment.index])
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                        color: segment.chosen ? pal.highlightedText
                                              : ThemeColors.mutedText
                    }
                }
            }
        }
    }

    PrefComboBox {
        anchors.fill: parent
        visible: !control.fits
        model: control.options
        currentIndex: control.currentIndex
        onActivated: (index) => control.activated(index)
    }
}

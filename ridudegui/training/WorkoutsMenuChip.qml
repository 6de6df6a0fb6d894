import QtQuick
import QtQuick.Controls
import velomira

// A filter chip of the workouts pane: its caption, the current choice and a
// menu of single choices. The chip only reports a pick; its user keeps the
// choice and hands back currentIndex.
AbstractButton {
    id: chip

    property Item pane: null
    property string label: ""
    property var options: []
    property int currentIndex: 0
    readonly property bool active: currentIndex > 0
    readonly property alias menu: menu

    signal picked(int index)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitHeight: 40
    implicitWidth: content.implicitWidth + 28
    hoverEnabled: true
    onClicked: menu.open()

    background: Rectangle {
        radius: 12
        color: !chip.pane ? "transparent" : chip.active ? chip.pane.accentSoft
             : chip.hovered ? ThemeColors.surface2 : ThemeColors.surface
        border.width: chip.active || chip.visualFocus ? 1 : 0
        border.color: ThemeColors.focusRing
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                textFormat: Text.PlainText
                color: chip.pane ? ThemeColors.mutedText : pal.windowText
            }
            Label {
                id: currentText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 160)
                text: chip.currentIndex >= 0 && chip.currentIndex < chip.options.length
                      ? String(chip.options[chip.currentIndex]) : ""
                textFormat: Text.PlainText
                color: pal.windowText
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            CalmChevron {
                anchors.verticalCenter: parent.verticalCenter
                color: chip.pane ? ThemeColors.faintText : pal.windowText
            }
        }
    }

    Menu {
        id: menu
        y: chip.height + 4
        font.family: "Inter"
        padding: 6
        background: Rectangle {
            implicitWidth: 200
            radius: 14
            color: ThemeColors.menuPanel
            border.width: 1
            border.color: ThemeColors.rule
        }
    }

    Instantiator {
        model: chip.options
        delegate: MenuItem {
            id: item
            required property int index
            required property var modelData
            text: String(modelData)
            checkable: true
            checked: index === chip.currentIndex
            implicitHeight: 34
            leftPadding: 12
            onTriggered: {
                chip.picked(index)
                // A click toggles a checkable item; the tick follows the owner's choice only.
                checked = Qt.binding(() => index === chip.currentIndex)
            }
            background: Rectangle {
                radius: 8
                color: item.highlighted ? ThemeColors.surface2
                                        : "transparent"
            }
            indicator: Label {
                x: item.mirrored ? item.width - width - item.rightPadding : item.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                text: item.checked ? "✓" : ""
                horizontalAlignment: Text.AlignHCenter
                color: ThemeColors.accentText
                font.weight: Font.DemiBold
            }
            contentItem: Label {
                leftPadding: item.mirrored ? 0 : item.indicator.width + 8
                rightPadding: item.mirrored ? item.indicator.width + 8 : 0
                text: item.text
                textFormat: Text.PlainText
                font: item.font
                color: pal.windowText
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}

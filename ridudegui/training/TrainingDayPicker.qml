import QtQuick
import QtQuick.Controls
import velomira

// Seven day toggles, Monday first. It never stores a choice itself: a click
// emits the new sorted list and the owner keeps it.
Flow {
    id: picker

    property var days: []
    property var names: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
    property color accent: ThemeColors.successFill
    property int minButtonWidth: 52
    // The text on a chosen day's accent: the theme's highlighted text on its
    // highlight, white on the deep green.
    property color chosenText: Qt.colorEqual(accent, pal.highlight) ? pal.highlightedText : "white"

    signal picked(var newDays)

    spacing: 6

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Repeater {
        model: 7
        delegate: AbstractButton {
            id: day
            required property int index
            readonly property int isoDay: index + 1
            readonly property bool chosen: picker.days.indexOf(isoDay) >= 0
            text: index < picker.names.length ? picker.names[index] : ""
            width: Math.max(picker.minButtonWidth, dayLabel.implicitWidth + 20)
            height: 34
            hoverEnabled: true
            onClicked: {
                const next = picker.days.filter(d => d !== day.isoDay)
                if (!day.chosen)
                    next.push(day.isoDay)
                next.sort((a, b) => a - b)
                picker.picked(next)
            }
            background: Rectangle {
                radius: 6
                border.width: 1
                border.color: day.chosen ? picker.accent : pal.mid
                color: day.chosen ? picker.accent
                     : day.hovered ? ThemeColors.surface2 : "transparent"
            }
            contentItem: Label {
                id: dayLabel
                text: day.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.bold: day.chosen
                color: day.chosen ? picker.chosenText : pal.windowText
            }
        }
    }
}

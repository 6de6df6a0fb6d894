import QtQuick
import QtQuick.Controls
import "NumberEntry.js" as NumberEntry
import velomira

SpinBox {
    id: control

    readonly property color _ink: pal.windowText
    // What the box says about the text the rider last typed: empty, or what
    // the box made of a text it could not take as it stood (out of range, no
    // number, another unit).
    property string rangeNote: ""
    // The text as the rider typed it, until the box reads it.
    property string _typed: ""
    // The unit of the box's number as a rider types it: the one its text
    // shows after the number ("W", "kg"), unless the caller names it. A number
    // typed with another unit of the same kind is converted; with any other
    // unit it is refused, never taken for the box's.
    property string unit: NumberEntry.reading(textFromValue(from, Qt.locale()), Qt.locale()).unit
    // Steps of the value in one unit: 10 for a box that holds tenths.
    property real stepsPerUnit: 1
    // What a text without a number sets: the value the box had, unless the caller names another.
    property int valueWithoutNumber: value

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    // Any text may be typed: a number is read in the rider's locale or with a
    // point (NumberEntry), which a validator of whole numbers would have cut
    // to its digits ("178.6" read as 1786).
    validator: null
    valueFromText: function (text, locale) { return control.readTyped(text, locale).value }

    function _bounded(steps) {
        return Math.max(control.from, Math.min(control.to, steps))
    }

    // The value a typed text sets and what the box says of it. The text is
    // read and bounded here, as a number: the base control turns what this
    // gives into an int, which would wrap a number beyond its range.
    function readTyped(text, locale) {
        const typed = String(text).trim()
        const read = NumberEntry.reading(typed, locale)
        const shown = function (value) { return control.textFromValue(value, locale) }
        if (isNaN(read.number)) {
            const value = control._bounded(control.valueWithoutNumber)
            return { value: value, note: typed === "" ? ""
                     : NumberEntry.fill(value === control.value ? qsTr("%1 is not a number: kept %2.")
                                                                : qsTr("%1 is not a number: set to %2."),
                                        [typed, shown(value)]) }
        }
        const number = NumberEntry.inUnit(read.number, read.unit, control.unit)
        if (isNaN(number))
            return { value: control.value,
                     note: NumberEntry.fill(qsTr("%1 is not in %2: kept %3."),
                                            [typed, control.unit, shown(control.value)]) }
        const steps = Math.round(number * control.stepsPerUnit)
        const value = control._bounded(steps)
        return { value: value, note: value === steps ? ""
                 : NumberEntry.fill(qsTr("%1 is out of range (%2 to %3): set to %4."),
                                    [typed, shown(control.from), shown(control.to), shown(value)]) }
    }

    // The note stands below the box, unless Tab took the focus to a control
    // below it: then above, so that it never covers where the rider types next.
    property bool _noteAbove: false
    function _noteTyped() {
        const typed = control._typed.trim()
        control._typed = ""
        const next = control.Window.activeFocusItem
        control._noteAbove = !!next && !control.activeFocus && next.mapToItem(control, 0, 0).y >= control.height
        control.rangeNote = typed === "" ? "" : control.readTyped(typed, Qt.locale()).note
    }

    onRangeNoteChanged: rangeNote !== "" ? rangeTip.open() : rangeTip.close()
    // A step by the tiles is the rider's next word on the value.
    Connections {
        target: control.up
        function onPressedChanged() { if (control.up.pressed) control.rangeNote = "" }
    }
    Connections {
        target: control.down
        function onPressedChanged() { if (control.down.pressed) control.rangeNote = "" }
    }

    ToolTip {
        id: rangeTip
        objectName: "rangeNote"
        y: control._noteAbove ? -height - 4 : control.height + 4
        timeout: 6000
        text: control.rangeNote
        leftPadding: 10
        rightPadding: 10
        topPadding: 6
        bottomPadding: 6
        onClosed: control.rangeNote = ""
        background: Rectangle {
            radius: 8
            color: ThemeColors.tipPanel
            border.width: 1
            border.color: ThemeColors.tipBorder
        }
        contentItem: Text {
            text: rangeTip.text
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pointSize: ThemeColors.fontCaption
            wrapMode: Text.WordWrap
            color: control._ink
        }
    }

    implicitHeight: 38
    leftPadding: 38
    rightPadding: 38
    opacity: enabled ? 1.0 : 0.45

    background: Rectangle {
        implicitWidth: 140
        radius: 10
        color: control.activeFocus ? ThemeColors.fieldFocus : control.hovered ? ThemeColors.fieldHover : ThemeColors.field
        border.width: control.activeFocus ? 1 : 0
        border.color: pal.highlight
        // The box's text takes the focus; the ring goes round the whole box.
        FocusRing { shown: control.visualFocus; controlRadius: 10 }
    }

    contentItem: TextInput {
        z: 2
        text: control.displayText
        font: control.font
        color: control._ink
        selectionColor: pal.highlight
        selectedTextColor: pal.highlightedText
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: control.inputMethodHints
        selectByMouse: true
        clip: true
        onTextEdited: {
            control._typed = text
            control.rangeNote = ""
        }
        onEditingFinished: control._noteTyped()
    }

    component Tile: Rectangle {
        property bool atEnd: false
        property bool tilePressed: false
        property bool tileHovered: false
        property string glyph: ""
        y: 3
        implicitWidth: 32
        height: control.height - 6
        radius: 8
        color: atEnd ? "transparent"
             : tilePressed ? ThemeColors.glyphButtonPressed
             : tileHovered ? ThemeColors.glyphButtonHover
             : "transparent"
        Text {
            anchors.centerIn: parent
            text: parent.glyph
            font.pointSize: ThemeColors.fontHeadline
            color: parent.atEnd ? ThemeColors.stepGlyphAtBound : ThemeColors.glyph
        }
    }

    up.indicator: Tile {
        x: control.mirrored ? 3 : control.width - width - 3
        glyph: "+"
        atEnd: control.value >= control.to
        tilePressed: control.up.pressed
        tileHovered: control.up.hovered
    }

    down.indicator: Tile {
        x: control.mirrored ? control.width - width - 3 : 3
        glyph: "\u2212"
        atEnd: control.value <= control.from
        tilePressed: control.down.pressed
        tileHovered: control.down.hovered
    }
}

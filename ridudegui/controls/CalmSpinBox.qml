import QtQuick
import QtQuick.Controls

SpinBox {
    id: control

    readonly property color _ink: pal.windowText

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitHeight: 38
    leftPadding: 38
    rightPadding: 38
    opacity: enabled ? 1.0 : 0.45

    background: Rectangle {
        implicitWidth: 140
        radius: 10
        color: Qt.rgba(control._ink.r, control._ink.g, control._ink.b,
                       control.activeFocus ? 0.10 : control.hovered ? 0.09 : 0.07)
        border.width: control.activeFocus ? 1 : 0
        border.color: pal.highlight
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
             : tilePressed ? Qt.rgba(control._ink.r, control._ink.g, control._ink.b, 0.16)
             : tileHovered ? Qt.rgba(control._ink.r, control._ink.g, control._ink.b, 0.10)
             : "transparent"
        Text {
            anchors.centerIn: parent
            text: parent.glyph
            font.pointSize: Qt.application.font.pointSize + 3
            color: Qt.rgba(control._ink.r, control._ink.g, control._ink.b, parent.atEnd ? 0.25 : 0.75)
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

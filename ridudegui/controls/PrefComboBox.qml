import QtQuick
import QtQuick.Controls
import velomira

ComboBox {
    id: control

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    opacity: enabled ? 1.0 : 0.45
    implicitHeight: 36
    leftPadding: 12
    rightPadding: 34

    background: Rectangle {
        radius: 10
        color: control.pressed || control.popup.visible ? ThemeColors.dropdownOpen
               : control.hovered ? ThemeColors.dropdownHover : ThemeColors.surface2
        border.width: control.visualFocus ? 1 : 0
        border.color: pal.highlight
        FocusRing { shown: control.visualFocus; controlRadius: 10 }
    }

    indicator: CalmChevron {
        x: control.width - width - 14
        y: (control.height - height) / 2
        color: ThemeColors.dropdownChevron
    }

    contentItem: Label {
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font
        color: pal.windowText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    delegate: MenuItem {
        id: row
        required property var model
        required property int index
        readonly property bool current: control.currentIndex === index

        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 34
        leftPadding: 32
        text: control.textRole ? (Array.isArray(control.model) ? model.modelData[control.textRole] : model[control.textRole])
                               : model.modelData
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
        font.weight: current ? Font.DemiBold : Font.Normal

        indicator: Label {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2713"
            // In the text's colour: the accent does not read on every row's tint.
            color: pal.windowText
            font.weight: Font.DemiBold
            visible: row.current
        }

        contentItem: Label {
            text: row.text
            textFormat: Text.PlainText
            font: row.font
            color: pal.windowText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        background: Rectangle {
            radius: 8
            color: row.current ? ThemeColors.accentSoft
                 : row.highlighted ? ThemeColors.dropdownRowHover
                 : "transparent"
        }
    }

    popup: Popup {
        x: 0
        y: control.height + 4
        width: Math.max(control.width, 200)
        implicitHeight: Math.min(list.implicitHeight + 12,
                                 (control.Window.window ? control.Window.window.height : 10000) - topMargin - bottomMargin)
        topMargin: 6
        bottomMargin: 6
        padding: 6
        palette: control.palette
        font: control.font

        contentItem: ListView {
            id: list
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            highlightRangeMode: ListView.ApplyRange
            highlightMoveDuration: 0
            spacing: 1
            ScrollBar.vertical: ScrollBar {}
        }

        background: Rectangle {
            radius: 14
            color: ThemeColors.menuPanel
            border.width: 1
            border.color: ThemeColors.rule
        }
    }
}

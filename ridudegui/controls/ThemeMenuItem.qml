import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

MenuItem {
    id: item

    property string themeId: ""
    property string displayName: ""
    property color swatchColor: "transparent"
    property string currentId: ""
    readonly property bool isCurrent: themeId === currentId

    signal pickTheme(string themeId)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    text: displayName
    checkable: false
    implicitHeight: 34
    onTriggered: pickTheme(themeId)

    background: Rectangle {
        radius: 8
        color: item.isCurrent ? ThemeColors.accentSoft
             : item.highlighted ? ThemeColors.surface2
             : "transparent"
    }

    indicator: Item {}

    contentItem: RowLayout {
        spacing: 8

        Label {
            Layout.preferredWidth: 16
            Layout.alignment: Qt.AlignVCenter
            text: item.isCurrent ? "\u2713" : ""
            // In the text's colour: the accent does not read on every row's tint.
            color: pal.windowText
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 14
            implicitHeight: 14
            radius: 7
            color: item.swatchColor
            border.width: 1
            border.color: ThemeColors.swatchEdge
        }

        Label {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: item.displayName
            textFormat: Text.PlainText
            color: pal.windowText
            font.weight: item.isCurrent ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
        }
    }
}

import QtQuick
import QtQuick.Controls
import velomira

// A tab over a page's parts: a word, brighter while current or hovered, with a
// highlight line under it while current.
AbstractButton {
    id: tab

    property bool current: false
    // The application's font, untyped: its size is the tab's measure.
    readonly property var application: Qt.application

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    hoverEnabled: true
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight + 12
    font.family: "Inter"
    font.pointSize: application.font.pointSize + 1.5
    font.weight: Font.Medium

    contentItem: Label {
        text: tab.text
        textFormat: Text.PlainText
        font: tab.font
        verticalAlignment: Text.AlignTop
        color: !tab.enabled ? Qt.alpha(pal.windowText, 0.28)
             : tab.current || tab.hovered ? pal.windowText
             : ThemeColors.faintText
    }

    background: Item {
        Rectangle {
            objectName: "currentLine"
            visible: tab.current
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            radius: 1
            color: pal.highlight
        }
        Rectangle {
            visible: tab.visualFocus
            anchors.fill: parent
            anchors.margins: -4
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: pal.highlight
        }
    }

    Accessible.role: Accessible.PageTab
    Accessible.name: text
}

import QtQuick
import QtQuick.Controls
import velomira

// A tab over a page's parts: a word, brighter while current or hovered, with a
// highlight line under it while current, and a count on a pill after it when
// `count` is set. A page passes its measures: the font family (empty: the
// application's) and the room under the word.
AbstractButton {
    id: tab

    property bool current: false
    property string count: ""
    property string fontFamily: "Inter"
    property real lineGap: 12
    // The application's font, untyped: its size is the tab's measure.
    readonly property var application: Qt.application

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    hoverEnabled: true
    padding: 0
    rightPadding: countPill.visible ? countPill.width + 8 : 0
    implicitWidth: implicitContentWidth + rightPadding
    implicitHeight: implicitContentHeight + lineGap
    font.family: fontFamily !== "" ? fontFamily : application.font.family
    font.pointSize: ThemeColors.fontCalloutLarge
    font.weight: Font.Medium

    contentItem: Label {
        text: tab.text
        textFormat: Text.PlainText
        font: tab.font
        verticalAlignment: Text.AlignTop
        color: !tab.enabled ? ThemeColors.tabDisabledLabel
             : tab.current || tab.hovered ? pal.windowText
             : ThemeColors.faintText
    }

    Rectangle {
        id: countPill
        objectName: "countPill"
        visible: tab.count !== ""
        x: tab.width - width
        y: (tab.implicitContentHeight - height) / 2
        width: countLabel.implicitWidth + 14
        height: countLabel.implicitHeight + 4
        radius: height / 2
        color: ThemeColors.surface2
        Label {
            id: countLabel
            anchors.centerIn: parent
            text: tab.count
            textFormat: Text.PlainText
            font.pointSize: ThemeColors.fontFootnote
            font.weight: Font.Normal
            color: ThemeColors.faintText
        }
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
        FocusRing { shown: tab.visualFocus; controlRadius: 4; gap: 3 }
    }

    Accessible.role: Accessible.PageTab
    Accessible.name: text
}

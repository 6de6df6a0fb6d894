import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

Item {
    id: row

    property string label: ""
    property string description: ""
    property string tip: ""
    property bool last: false
    default property alias control: slot.data
    readonly property bool stacked: width > 0 && slot.implicitWidth > width - 180

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Layout.fillWidth: true
    implicitHeight: stacked ? textCol.implicitHeight + 10 + slot.implicitHeight + 24
                            : Math.max(52, textCol.implicitHeight + 24, slot.implicitHeight + 20)

    ColumnLayout {
        id: textCol
        objectName: "textCol"
        spacing: 2
        x: 0
        width: row.stacked ? row.width : Math.max(0, slot.x - 20)
        y: row.stacked ? 12 : (row.height - height) / 2
        height: implicitHeight

        Label {
            id: labelText
            // A label that ends in the information sign gets the drawn sign instead.
            readonly property bool marked: /\s*\u24D8\s*$/.test(row.label)
            Layout.fillWidth: true
            text: marked ? row.label.replace(/\s*\u24D8\s*$/, "") : row.label
            textFormat: Text.PlainText
            color: pal.windowText
            wrapMode: Text.WordWrap
            rightPadding: marked ? infoMark.implicitWidth + 8 : 0
            InfoMark {
                id: infoMark
                objectName: "infoMark"
                visible: labelText.marked
                x: Math.min(labelText.contentWidth, labelText.width - labelText.rightPadding) + 8
                y: (Math.min(labelText.contentHeight, labelText.fontInfo.pixelSize * 1.6) - height) / 2
                color: ThemeColors.infoMark
            }
        }
        Label {
            Layout.fillWidth: true
            visible: row.description !== ""
            text: row.description
            textFormat: Text.PlainText
            font.pointSize: ThemeColors.fontSmall
            color: ThemeColors.mutedText
            wrapMode: Text.WordWrap
        }
    }

    RowLayout {
        id: slot
        spacing: 8
        x: row.width - width
        width: implicitWidth
        height: implicitHeight
        y: row.stacked ? row.height - 12 - height : (row.height - height) / 2
    }

    HoverHandler { id: rowHover }

    Rectangle {
        visible: !row.last
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: ThemeColors.hairline
    }

    ToolTip.visible: tip !== "" && rowHover.hovered
    ToolTip.text: tip
    ToolTip.delay: 500
}

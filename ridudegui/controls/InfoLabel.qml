import QtQuick
import QtQuick.Controls
import velomira

Label {
    id: label

    property string tip: ""

    HoverHandler { id: hover }

    ToolTip.visible: hover.hovered && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500

    // Room for the sign after the text; it sits where the text ends.
    rightPadding: mark.implicitWidth + 8

    InfoMark {
        id: mark
        objectName: "infoMark"
        x: label.leftPadding + Math.min(label.contentWidth, label.width - label.leftPadding - label.rightPadding) + 8
        y: label.topPadding + (Math.min(label.contentHeight, label.fontInfo.pixelSize * 1.6) - height) / 2
        color: ThemeColors.mark
    }
}

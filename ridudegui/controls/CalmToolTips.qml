import QtQuick
import QtQuick.Controls
import velomira

// Restyles the engine's one shared tooltip. Tooltip texts are shown as plain
// text: they may hold outside words (a rider's name, a device name).
Item {
    visible: false

    Component {
        id: tipBackground
        Rectangle {
            SystemPalette { id: bgPal; colorGroup: SystemPalette.Active }
            radius: 8
            color: ThemeColors.tipPanel
            border.width: 1
            border.color: ThemeColors.tipBorder
        }
    }

    Component {
        id: tipText
        Text {
            property var tip: null
            SystemPalette { id: textPal; colorGroup: SystemPalette.Active }
            text: tip ? tip.text : ""
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pointSize: ThemeColors.fontCaption
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            color: textPal.windowText
            lineHeight: 1.1
        }
    }

    Component.onCompleted: {
        const tip = ToolTip.toolTip
        if (!tip)
            return
        const host = tip.contentItem && tip.contentItem.parent ? tip.contentItem.parent : tip
        tip.background = tipBackground.createObject(host)
        tip.contentItem = tipText.createObject(host, { tip: tip })
        tip.leftPadding = 10
        tip.rightPadding = 10
        tip.topPadding = 6
        tip.bottomPadding = 6
        tip.width = Qt.binding(() => Math.min(420, tip.contentItem
                                                   ? tip.contentItem.implicitWidth + tip.leftPadding + tip.rightPadding
                                                   : 0))
    }
}

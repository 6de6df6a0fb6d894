import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

Item {
    id: box

    property string title: ""
    property Item content: null
    readonly property int titleSpace: title !== "" ? Math.trunc(titleText.implicitHeight + 10) : 0

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Layout.preferredHeight: implicitHeight
    implicitWidth: contentColumn.implicitWidth + 36
    implicitHeight: titleSpace + card.implicitHeight

    Label {
        id: titleText
        visible: box.title !== ""
        x: 4
        y: 0
        text: box.title
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        color: pal.windowText
        font.pointSize: ThemeColors.fontCalloutLarge
        font.weight: Font.DemiBold
    }

    Rectangle {
        id: card
        y: box.titleSpace
        width: box.width
        height: implicitHeight
        implicitHeight: contentColumn.implicitHeight + 28
        radius: 16
        color: ThemeColors.surface

        ColumnLayout {
            id: contentColumn
            x: 18
            y: 14
            width: card.width - 36
            height: implicitHeight
            spacing: 0

            Component.onCompleted: {
                if (box.content) {
                    box.content.parent = contentColumn
                    box.content.Layout.fillWidth = true
                }
            }
        }
    }
}

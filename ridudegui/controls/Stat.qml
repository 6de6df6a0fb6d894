import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// One figure of a page: a big value with its unit on the same baseline, and a
// quiet caption under it (or over it, `labelFirst`). A page may pass its own
// sizes from the theme's type scale, a font family and the caption's colour. `fill` shares a row's width evenly with the figures beside
// it, the value and caption eliding there; `tip` explains the figure when its
// caption is hovered.
GridLayout {
    id: stat

    property string value: ""
    property string unit: ""
    property string label: ""
    property string tip: ""
    property bool labelFirst: false
    property bool fill: false
    property real valueSize: ThemeColors.fontFigure
    property real unitSize: ThemeColors.fontCallout
    property real labelSize: ThemeColors.fontCaption
    property string fontFamily: ""
    property color valueColor: pal.windowText
    property color mutedColor: ThemeColors.mutedText

    // The application's font, untyped, for its family.
    readonly property var application: Qt.application
    readonly property string family: fontFamily !== "" ? fontFamily : application.font.family
    // A unit of capitals only ("W") set smaller than its value reads as
    // lower case ("260 w"): it takes the value's size and weight, as the
    // units written into a value do ("1 h").
    readonly property bool capitalUnit: /[A-Z]/.test(unit) && !/[a-z]/.test(unit)

    Layout.fillWidth: fill
    Layout.preferredWidth: fill ? 1 : -1
    columns: 1
    rowSpacing: 2

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    FontMetrics { id: valueMetrics; font: valueLabel.font }
    FontMetrics { id: unitMetrics; font: unitLabel.font }

    // The value and its unit on one baseline; the line keeps its height while
    // the value is empty.
    Item {
        Layout.row: stat.labelFirst ? 1 : 0
        Layout.fillWidth: stat.fill
        implicitWidth: valueLabel.implicitWidth + (unitLabel.visible ? 3 + unitLabel.implicitWidth : 0)
        implicitHeight: valueMetrics.height
        Label {
            id: valueLabel
            objectName: "statValue"
            width: stat.fill ? parent.width - (unitLabel.visible ? 3 + unitLabel.implicitWidth : 0) : implicitWidth
            text: stat.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: stat.valueColor
            font.family: stat.family
            font.pointSize: stat.valueSize
            font.weight: Font.Light
        }
        Label {
            id: unitLabel
            objectName: "statUnit"
            visible: stat.unit !== ""
            x: valueLabel.width + 3
            y: valueMetrics.ascent - unitMetrics.ascent
            text: stat.unit
            textFormat: Text.PlainText
            color: stat.mutedColor
            font.family: stat.family
            font.pointSize: stat.capitalUnit ? stat.valueSize : stat.unitSize
            font.weight: stat.capitalUnit ? Font.Light : Font.Medium
        }
    }

    Label {
        objectName: "statCaption"
        Layout.row: stat.labelFirst ? 0 : 1
        Layout.fillWidth: stat.fill
        text: stat.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: stat.mutedColor
        font.family: stat.family
        font.pointSize: stat.labelSize
        HoverHandler { id: captionHover }
        ToolTip.visible: captionHover.hovered && stat.tip !== ""
        ToolTip.delay: 500
        ToolTip.text: stat.tip
    }
}

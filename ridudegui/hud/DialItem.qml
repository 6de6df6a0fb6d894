import QtQuick
import velomira

// The generic dial face over a DialBackend: label, value and unit on the
// first line, a smaller label, value and unit on the second.
Item {
    id: root
    width: 281.25
    height: 97.5

    property QtObject dialBackend: DialBackend { primaryName: qsTr("PWR") }
    property bool primaryAttention: false
    property int secondaryWarning: 0
    property var hudTheme: null
    property bool overVideo: false
    property real renderScale: 1
    // Where the labels and units are drawn, when not on the face itself (DialText).
    property Item labelLayer: null

    readonly property string _primaryUnit: dialBackend ? dialBackend.primaryUnit : ""
    readonly property color _secondaryColor: secondaryWarning === 2 ? constants.alertColor
                                             : secondaryWarning === 1 ? constants.warningColor : constants.fontColor

    readonly property int _designLabelSize: Math.floor(24 * constants.fontScale + 0.5)
    readonly property int _labelSize: constants.atLeastSmallest(_designLabelSize)
    readonly property int _valueSize: Math.min(Math.floor(72 * constants.fontScale + 0.5),
                                               constants.largestValueSize(height, 0.46))
    readonly property int _secondarySize: constants.atLeastSmallest(Math.floor(_valueSize / 1.618))
    readonly property int _secondarySmallest: constants.atLeastSmallest(Math.ceil(_valueSize / 1.618 * 0.6))
    readonly property int _secondaryUnitSize: constants.atLeastSmallest(Math.floor(_designLabelSize / 1.168))
    // The labels' own column; a label may reach further, up to the ink of its row's figure.
    readonly property real _labelColumn: (width - width * constants.valueColumnRatio) / 2

    DialPaint {
        id: constants
        hudTheme: root.hudTheme
        overVideo: root.overVideo
        renderScale: root.renderScale
        labelLayer: root.labelLayer
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 0

        DialText {
            id: primaryName
            paint: constants
            x: constants.labelInset
            y: 0
            width: Math.max(root._labelColumn, primaryValue.x + primaryValue.width - primaryValueMetrics.advanceWidth - 8 - x)
            height: root.height / 1.618
            text: root.dialBackend ? root.dialBackend.primaryName : ""
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: root._labelSize
            // A long label shrinks, and at its smallest elides, so it never runs into the figure.
            smallest: constants.atLeastSmallest(Math.ceil(root._designLabelSize * 0.6))
        }
        DialText {
            id: primaryValue
            objectName: "primaryValue"
            role: DialText.Figure
            paint: constants
            x: constants.labelInset + root._labelColumn
            y: -constants.valueRise(root._valueSize)
            // The unit keeps its whole width beside the figure.
            width: Math.min(root.width * constants.valueColumnRatio,
                            root.width - x - Math.ceil(primaryUnitMetrics.advanceWidth) - 4)
            height: primaryName.y + primaryName.height - y
            text: root.dialBackend ? root.dialBackend.primaryValueString : ""
            horizontalAlignment: Text.AlignRight
            color: root.primaryAttention ? constants.alertColor : constants.fontColor
            // The figure is padded with blanks, so the item's own fitting would
            // shrink it always: it shrinks only when its digits outgrow the column.
            font.pixelSize: primaryValueMetrics.advanceWidth > width - 2
                            ? Math.max(Math.ceil(root._valueSize * 0.6),
                                       Math.floor(root._valueSize * (width - 2) / primaryValueMetrics.advanceWidth))
                            : root._valueSize
        }
        TextMetrics {
            id: primaryUnitMetrics
            // The unit as the back-end pads it: every cell keeps one column.
            text: root._primaryUnit
            font.family: constants.fontFamilyLabel
            font.pixelSize: root._labelSize
        }
        TextMetrics {
            id: primaryValueMetrics
            text: primaryValue.text.trim()
            font.family: constants.figureFamily(text, root._valueSize)
            font.bold: true
            font.pixelSize: root._valueSize
        }
        DialText {
            id: primaryUnit
            objectName: "primaryUnit"
            role: DialText.Unit
            paint: constants
            x: primaryValue.x + primaryValue.width
            width: root.width - x
            // On its figure's baseline (by value: in the label layer the figure is no sibling).
            y: primaryValue.y + primaryValue.baselineOffset - baselineOffset
            // Without the padding, which would shrink a taller unit to fit.
            text: root._primaryUnit.trim()
            font.pixelSize: constants.unitSize(text, root._labelSize, root._valueSize)
            // A long unit shrinks to its column rather than run out of the cell.
            smallest: constants.atLeastSmallest(Math.ceil(root._designLabelSize * 0.6))
        }
        DialText {
            id: secondaryName
            paint: constants
            x: constants.labelInset
            y: primaryName.y + primaryName.height
            width: Math.max(root._labelColumn, fit.valueRight - secondaryInkMetrics.advanceWidth - 8 - x)
            height: root.height - y
            visible: !fit.valueNeedsRoom
            text: root.dialBackend ? root.dialBackend.secondaryName : ""
            verticalAlignment: Text.AlignBottom
            color: root._secondaryColor
            font.pixelSize: root._labelSize
            // A long label shrinks, and at its smallest elides, so it never runs into the figure.
            smallest: constants.atLeastSmallest(Math.ceil(root._designLabelSize * 0.6))
        }
        TextMetrics {
            id: secondaryValueMetrics
            text: root.dialBackend ? root.dialBackend.secondaryValueString : ""
            font.family: constants.figureFamily(text, root._secondarySize)
            font.bold: true
            font.pixelSize: root._secondarySize
        }
        // The figure without the blanks that pad it to a fixed width.
        TextMetrics {
            id: secondaryInkMetrics
            text: secondaryValueMetrics.text.trim()
            font: secondaryValueMetrics.font
        }
        TextMetrics {
            id: secondaryNameMetrics
            text: root.dialBackend ? root.dialBackend.secondaryName : ""
            font.family: constants.fontFamilyLabel
            font.pixelSize: root._labelSize
        }
        // Whether the second value needs the label's room; read from the
        // measures only, so the label's visibility never feeds back.
        QtObject {
            id: fit
            readonly property real advance: secondaryValueMetrics.advanceWidth
            readonly property real valueRight: primaryValue.x + primaryValue.width
            readonly property bool isGainPair: secondaryValueMetrics.text.indexOf("/") >= 0
            readonly property bool fitsRightHalf: advance <= primaryValue.width - 2
            readonly property real labelTextRight: constants.labelInset + secondaryNameMetrics.advanceWidth
            readonly property real roomBesideLabel: valueRight - labelTextRight - 8
            readonly property bool valueNeedsRoom: isGainPair ? advance > roomBesideLabel
                                                              : advance > primaryValue.width - 2
            readonly property real left: valueNeedsRoom ? constants.labelInset
                                         : (isGainPair && !fitsRightHalf ? labelTextRight + 8 : primaryValue.x)
        }
        DialText {
            id: secondaryValue
            objectName: "secondaryValue"
            role: DialText.Figure
            paint: constants
            x: fit.left
            width: fit.valueRight - fit.left
            anchors.bottom: parent.bottom
            // The unit shares the figure's baseline: its descenders ("rpm")
            // must stay in the cell too.
            anchors.bottomMargin: Math.max(-constants.valueDrop(root._secondarySize),
                                           secondaryUnitLine.descent - secondaryValueLine.descent)
            text: secondaryValueMetrics.text
            horizontalAlignment: Text.AlignRight
            smallest: root._secondarySmallest
            color: root._secondaryColor
            font.pixelSize: root._secondarySize
        }
        FontMetrics { id: secondaryValueLine; font: secondaryValue.font }
        FontMetrics { id: secondaryUnitLine; font: secondaryUnit.font }
        DialText {
            id: secondaryUnit
            objectName: "secondaryUnit"
            role: DialText.Unit
            paint: constants
            x: primaryUnit.x
            width: root.width - x
            // On its figure's baseline (by value: in the label layer the figure is no sibling).
            y: secondaryValue.y + secondaryValue.baselineOffset - baselineOffset
            text: root.dialBackend ? root.dialBackend.secondaryUnit.trim() : ""
            color: root._secondaryColor
            font.pixelSize: constants.unitSize(text, root._secondaryUnitSize, root._secondarySize)
            // A long unit shrinks to its column rather than run out of the cell.
            smallest: constants.atLeastSmallest(Math.ceil(root._designLabelSize / 1.168 * 0.6))
        }
    }
}

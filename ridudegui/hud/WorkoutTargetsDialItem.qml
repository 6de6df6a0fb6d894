import QtQuick
import velomira

// What the workout asks of the rider now: the target power with its share of
// the FTP, or the slope of a free-ride interval.
AbstractDialItem {
    id: root

    property var workoutPlayer: null
    property var activityMetrics: null
    readonly property real targetWatts: _backend.targetWatts
    readonly property int targetCadence: _backend.targetCadence
    readonly property int cadenceWarning: _backend.cadenceWarning
    readonly property string ftpPercentText: _backend.targetWatts > 0 && workoutPlayer && workoutPlayer.ftp > 0
                                             ? String(Math.round(100 * _backend.targetWatts / workoutPlayer.ftp)) : ""

    readonly property int _designLabelSize: Math.floor(24 * fontScale + 0.5)
    readonly property int _labelSize: legible(_designLabelSize)
    readonly property int _valueSize: valueSize

    WorkoutTargetsDialItemBackend {
        id: _backend
        workoutPlayer: root.workoutPlayer
        readonly property var cadenceMeasure: root.activityMetrics ? root.activityMetrics.measures.cadence : null
        cadence: cadenceMeasure ? cadenceMeasure.currentValue : 0
    }

    readonly property real _labelColumn: (width - width / 1.618) / 2
    TextMetrics {
        id: primaryUnitMetrics
        // The unit as the back-end pads it: every cell keeps one column.
        text: _backend.primaryUnit
        font.family: root.fontFamilyLabel
        font.pixelSize: root._labelSize
    }
    TextMetrics {
        id: primaryValueMetrics
        text: primaryValue.text.trim()
        font: primaryValue.font
    }

    DialText {
        id: primaryName
        paint: root
        x: root.labelInset
        y: 0
        // The label may reach up to the figure's ink, so that it stays whole.
        width: Math.max(root._labelColumn, primaryValue.x + primaryValue.width - primaryValueMetrics.advanceWidth - 8 - x)
        height: root.height / 1.618
        text: _backend.primaryName
        font.pixelSize: root._labelSize
        // A long label shrinks, and at its smallest elides, so it never runs into the figure.
        smallest: root.legible(Math.ceil(root._designLabelSize * 0.6))
    }
    DialText {
        id: primaryValue
        role: DialText.Figure
        paint: root
        x: root.labelInset + root._labelColumn
        y: -root.valueRise(root._valueSize)
        // The unit keeps its whole width beside the figure.
        width: Math.min(root.width / 1.618, root.width - x - Math.ceil(primaryUnitMetrics.advanceWidth) - 4)
        height: primaryName.height - y
        horizontalAlignment: Text.AlignRight
        text: _backend.primaryValueString
        font.pixelSize: root._valueSize
    }
    DialText {
        id: primaryUnit
        role: DialText.Unit
        paint: root
        x: primaryValue.x + primaryValue.width
        width: root.width - x
        // On its figure's baseline (by value: in the label layer the figure is no sibling).
        y: primaryValue.y + primaryValue.baselineOffset - baselineOffset
        // Without the padding, which would shrink a taller unit to fit.
        text: _backend.primaryUnit.trim()
        font.pixelSize: root.unitSize(text, root._labelSize, root._valueSize)
        // A long unit shrinks to its column rather than run out of the cell.
        smallest: root.legible(Math.ceil(root._designLabelSize * 0.6))
    }
    DialText {
        id: secondaryName
        paint: root
        x: root.labelInset
        y: primaryName.height
        width: root._labelColumn
        height: root.height - y
        verticalAlignment: Text.AlignBottom
        //: The target as a share of the rider's FTP; room for about three characters.
        text: root.ftpPercentText !== "" ? qsTr("FTP") : ""
        font.pixelSize: root._labelSize
        // A long label shrinks, and at its smallest elides, so it never runs into the figure.
        smallest: root.legible(Math.ceil(root._designLabelSize * 0.6))
    }
    DialText {
        id: secondaryValue
        role: DialText.Figure
        paint: root
        x: primaryValue.x
        width: primaryValue.width
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -root.valueDrop(font.pixelSize)
        horizontalAlignment: Text.AlignRight
        text: root.ftpPercentText
        font.pixelSize: root.legible(Math.floor(root._valueSize / 1.618))
    }
    DialText {
        id: secondaryUnit
        role: DialText.Unit
        paint: root
        x: primaryUnit.x
        width: root.width - x
        // On its figure's baseline (by value: in the label layer the figure is no sibling).
        y: secondaryValue.y + secondaryValue.baselineOffset - baselineOffset
        text: root.ftpPercentText !== "" ? "%" : ""
        font.pixelSize: root.legible(Math.floor(root._designLabelSize / 1.168))
        // A long unit shrinks to its column rather than run out of the cell.
        smallest: root.legible(Math.ceil(root._designLabelSize / 1.168 * 0.6))
    }
}

import QtQuick
import velomira

// Which interval of the workout is running and how long it still runs; the
// workout's own time left goes to the time cell.
AbstractDialItem {
    id: root

    property var workoutPlayer: null
    readonly property int intervalCount: _backend.intervalCount
    readonly property string totalTimeToGo: _backend.totalTimeToGo

    readonly property int _designLabelSize: Math.floor(24 * fontScale + 0.5)
    readonly property int _labelSize: legible(_designLabelSize)
    readonly property int _valueSize: valueSize

    WorkoutOverviewDialItemBackend {
        id: _backend
        workoutPlayer: root.workoutPlayer
    }

    readonly property real _labelColumn: (width - width / 1.618) / 2
    TextMetrics {
        id: primaryNameMetrics
        text: primaryName.text
        font: primaryName.font
    }

    DialText {
        id: primaryName
        paint: root
        x: root.labelInset
        y: 0
        // The label keeps its whole words; the time beside it shrinks to fit instead.
        width: Math.max(root._labelColumn, Math.ceil(primaryNameMetrics.advanceWidth) + 2)
        height: root.height / 1.618
        //: The time remaining until the next interval.
        text: qsTr("NEXT INT")
        font.pixelSize: root._labelSize
        // A long label shrinks, and at its smallest elides, so it never runs into the figure.
        smallest: root.legible(Math.ceil(root._designLabelSize * 0.6))
    }
    DialText {
        id: primaryValue
        role: DialText.Figure
        paint: root
        x: primaryName.x + primaryName.width
        y: -root.valueRise(root._valueSize)
        width: root.width - 9 - x
        height: primaryName.height - y
        horizontalAlignment: Text.AlignRight
        smallest: Math.floor(root._valueSize * 0.6)
        text: _backend.intervalTimeToGo
        font.pixelSize: root._valueSize
    }
    DialText {
        id: secondaryName
        paint: root
        x: root.labelInset
        y: primaryName.height
        width: root._labelColumn
        height: root.height - y
        verticalAlignment: Text.AlignBottom
        //: Which interval of the workout this is; room for about three characters.
        text: qsTr("INT")
        font.pixelSize: root._labelSize
        // A long label shrinks, and at its smallest elides, so it never runs into the figure.
        smallest: root.legible(Math.ceil(root._designLabelSize * 0.6))
    }
    DialText {
        id: secondaryValue
        role: DialText.Figure
        paint: root
        x: root.labelInset + root._labelColumn
        width: root.width - 9 - x
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -root.valueDrop(font.pixelSize)
        horizontalAlignment: Text.AlignRight
        //: The interval row, as in "3 OF 5".
        text: root.intervalCount > 0 ? qsTr("%1 OF %2").arg(_backend.intervalNr).arg(root.intervalCount) : ""
        font.pixelSize: root.legible(Math.floor(root._valueSize / 1.618))
    }
}

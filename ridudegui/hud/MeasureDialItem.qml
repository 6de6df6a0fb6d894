import QtQuick
import velomira

// A dial over one live measure: its current value, and on the second line
// the ride, lap or ride-queue average or a workout's cadence target.
Item {
    id: root
    width: 281.25
    height: 97.5

    property QtObject measure: Measure {}
    property bool showLap: false
    property bool showQueue: false
    property real queueAverage: 0
    property var hudTheme: null
    property bool overVideo: false
    property real renderScale: 1
    property Item labelLayer: null
    property int targetValue: 0
    property int targetWarning: 0

    default property alias content: dial.data

    DialAverage {
        id: average
        measure: root.measure
        showLap: root.showLap
        showQueue: root.showQueue
        queueAverage: root.queueAverage
    }
    DialItem {
        id: dial
        anchors.fill: parent
        hudTheme: root.hudTheme
        overVideo: root.overVideo
        renderScale: root.renderScale
        labelLayer: root.labelLayer
        secondaryWarning: root.targetValue > 0 ? root.targetWarning : 0
        dialBackend: DialBackend {
            // Texts are formed with the quantity stored at the value's set.
            onPrimaryQuantityChanged: setPrimaryValue(primaryValue)
            onSecondaryQuantityChanged: setSecondaryValue(secondaryValue)
            secondaryName: root.targetValue > 0 ? qsTr("TGT") : average.name
            primaryQuantity: root.measure ? root.measure.quantity : Quantities.None
            secondaryQuantity: root.measure ? root.measure.quantity : Quantities.None
            // A measure holds -1 until its first reading: shown as 0.
            primaryValue: root.measure ? Math.max(root.measure.currentValue, 0) : 0
            secondaryValue: root.targetValue > 0 ? root.targetValue : Math.max(0, average.value)
        }
    }
}

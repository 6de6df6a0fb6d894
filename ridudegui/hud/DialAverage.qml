import QtQuick

// The second row of a cell over a live measure: which average it shows, the
// ride's, this lap's or the whole ride queue's, under which label.
QtObject {
    property var measure: null
    property bool showLap: false
    property bool showQueue: false
    // The ride queue's average, which the ride's figures hold apart from the measure.
    property real queueAverage: 0

    readonly property string name: showQueue ? qsTr("Q AVG") : showLap ? qsTr("LAP") : qsTr("AVG")
    readonly property real value: showQueue ? queueAverage : !measure ? 0 : showLap ? measure.lapAverageValue
                                                                                     : measure.averageValue
}

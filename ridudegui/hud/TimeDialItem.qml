import QtQuick
import velomira

// The time cell: the ride (or ride-queue) time on top; the clock, the lap
// time or a workout's time left below, with a short label saying which.
AbstractDialItem {
    id: root

    property QtObject activityMetrics: ActivityMetrics { id: ownMetrics }
    readonly property QtObject _m: activityMetrics ? activityMetrics : ownMetrics
    property bool showLap: false
    property bool showQueue: false
    property string queueTag: ""
    property string workoutLeft: ""
    readonly property bool showLeft: workoutLeft !== "" && !showQueue

    QtObject {
        id: internal
        property date timeOfDay: new Date()
    }

    // A 12-hour clock is drawn as a number with a small day-period suffix.
    readonly property QtObject secondaryParts: QtObject {
        readonly property string source: root.showLeft ? root.workoutLeft
                                         : root.showLap ? root._m.lapDurationString
                                                        : Qt.formatTime(internal.timeOfDay)
        readonly property var _match: /^([0-9:.]+)\s*([^0-9:.\s].*)$/.exec(source)
        readonly property string value: _match ? _match[1] : source
        readonly property string suffix: _match ? _match[2] : ""
    }

    readonly property int _valueSize: valueSize
    readonly property int _designLabelSize: Math.floor(24 * fontScale + 0.5)
    readonly property int _labelSize: legible(_designLabelSize)

    // The clock's second turns with the ride time's, in the same window
    // frame; only while the ride time stands (a paused ride) does the clock
    // tick on its own, so a rider standing still costs one frame a second.
    // A hidden cell's clock stands: its text would ask for window frames
    // that show nothing new. Shown again, it reads the time at once.
    Timer {
        id: clock
        objectName: "clock"
        interval: 1000
        repeat: true
        running: root.visible
        onTriggered: {
            interval = 1000
            internal.timeOfDay = new Date()
        }
    }
    Connections {
        target: root._m
        function onRideDurationStringChanged() {
            internal.timeOfDay = new Date()
            clock.interval = 1500
            if (root.visible)
                clock.restart()
        }
    }
    onVisibleChanged: {
        if (visible)
            internal.timeOfDay = new Date()
    }

    DialText {
        id: primaryValue
        role: DialText.Figure
        paint: root
        anchors.top: parent.top
        anchors.topMargin: -root.valueRise(root._valueSize)
        width: root.width
        height: root.height / 2
        horizontalAlignment: Text.AlignHCenter
        // Only a face wider than the HUD's own digits shrinks: the time stays in its cell.
        smallest: Math.floor(root._valueSize * 0.6)
        text: root.showQueue ? root._m.queueRideDurationString : root._m.rideDurationString
        font.pixelSize: root._valueSize
    }
    DialText {
        id: secondaryName
        paint: root
        visible: root.showLap || root.showQueue || root.showLeft
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: root.labelInset
        verticalAlignment: Text.AlignBottom
        //: Room for about three characters; "Q" says the time above is the whole ride queue's.
        text: root.showQueue ? qsTr("Q") : root.showLeft ? qsTr("LEFT") : qsTr("LAP")
        font.pixelSize: root._labelSize
    }
    DialText {
        id: secondaryValue
        role: DialText.Figure
        paint: root
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -root.valueDrop(font.pixelSize)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: -Math.floor(secondarySuffix.width / 2 + 0.5)
        text: root.secondaryParts.value
        font.pixelSize: root.legible(Math.floor(root._valueSize / 1.618))
    }
    DialText {
        id: queueTagLabel
        paint: root
        visible: root.queueTag !== ""
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.rightMargin: root.labelInset
        verticalAlignment: Text.AlignBottom
        text: root.queueTag
        font.pixelSize: root._labelSize
    }
    DialText {
        id: secondarySuffix
        role: DialText.Unit
        paint: root
        x: secondaryValue.x + secondaryValue.width + (text === "" ? 0 : Math.floor(4 * root.fontScale + 0.5))
        // On its figure's baseline (by value: in the label layer the figure is no sibling).
        y: secondaryValue.y + secondaryValue.baselineOffset - baselineOffset
        width: text === "" ? 0 : implicitWidth
        text: root.secondaryParts.suffix
        font.pixelSize: root.legible(Math.floor(24 * root.fontScale / 1.168 + 0.5))
    }
}

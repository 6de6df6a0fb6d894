import QtQuick

// One line per layout change of the ride scene, so that the layouts of
// different rides compare field by field in the log.
Item {
    id: log
    visible: false

    // The scene (RideGuiMain.qml) and its boxes to log: [label, item] pairs,
    // an item null where it is not loaded.
    property var scene: null
    property var boxes: () => []

    readonly property LoggingCategory category: LoggingCategory {
        name: "velomira.layout"
        defaultLogLevel: LoggingCategory.Debug
    }
    Timer {
        id: layoutDumpTimer
        property string tag: ""
        // Anchors have settled and positions are final by then.
        interval: 150
        onTriggered: log.dump(tag)
    }
    Connections {
        target: log.scene ? log.scene.guiControl : null
        function onMainViewModeAsStringChanged() { log.dumpSoon("V") }
        function onMapModeAsStringChanged() { log.dumpSoon("M") }
        function onMapSizeChanged() { log.dumpSoon("mapsize") }
        function onShowTransparentProfileChanged() { log.dumpSoon("O") }
    }
    function dumpSoon(tag) {
        layoutDumpTimer.tag = tag
        layoutDumpTimer.restart()
    }
    function number(value) {
        return value === undefined || value === null || isNaN(value) ? "-" : Number(value).toFixed(1)
    }
    function box(label, item) {
        if (!item)
            return " | " + label + " -"
        const at = item.mapToItem(scene.contentRect, 0, 0)
        return " | " + label + " vis=" + (item.visible ? 1 : 0) + " x=" + number(at.x) + " y="
               + number(at.y) + " w=" + number(item.width) + " h=" + number(item.height)
    }
    function line(tag) {
        const c = scene.guiControl
        let text = "LAYOUT placement=" + (c.rideControlsBelowVideo ? "below" : "over") + " tag=" + tag
                   + " view=" + scene.view + " map=" + c.mapModeVal + " overlay=" + (c.showTransparentProfile ? 1 : 0)
                   + " aspect=" + (c.aspectRatioMode === Qt.KeepAspectRatio ? "keep" : "fill")
                   + " horiz=" + (c.metricsHorizontally ? 1 : 0) + " workout=" + (scene.workoutPlayer ? 1 : 0)
                   + " preset=" + c.metricsPresetVal + " vaspect=" + Number(scene.videoAspect).toFixed(3)
                   + " mapsize=" + c.mapSizeVal + " | frame w=" + number(scene.width) + " h="
                   + number(scene.height)
        for (const [label, item] of boxes())
            text += box(label, item)
        return text
    }
    function dump(tag) { console.debug(category, line(tag)) }
}

import QtQuick
import QtQuick.Controls
import QtMultimedia
import Qt.labs.settings
import velomira
import "RideSceneLayout.js" as SceneLayout
import "RideActions.js" as Actions

// The in-ride scene: the video with its panels and messages, the places of
// the metrics bar and the profile row, the shortcut keys and the menu.
Item {
    id: root
    objectName: "rideScene"

    property real cutoutLeft: 0
    property real cutoutTop: 0

    // The ride's objects, from whoever loads the scene; each may be null (the
    // catalogue shows the scene without a ride).
    required property RideGuiControl rideGuiControl
    required property Ride rideWrapper
    required property var activityMetrics
    required property var competitors
    required property var workoutPlayer
    required property var videoBridge
    readonly property var guiControl: rideGuiControl ? rideGuiControl : placeholderControl
    readonly property var ride: rideWrapper ? rideWrapper : placeholderRide

    readonly property bool overlay: guiControl.showTransparentProfile
    readonly property bool horizontal: guiControl.metricsHorizontally
    readonly property string view: guiControl.mainViewModeVal
    readonly property bool metricsShown: SceneLayout.barShown(view)
    readonly property bool profileShown: SceneLayout.profileShown(view)
    // The profile above the bar; with a vertical bar this view lays out as "all".
    readonly property bool profileOnTop: view === "allProfileOnTop" && horizontal
    readonly property alias videoAspect: videoRect.videoAspect
    // The panel of the messages: the rider's metrics opacity, but never so
    // see-through that the text is lost on a bright sky.
    readonly property color _metricsGround: guiControl.metricsBackgroundColorVal
    readonly property color messageGround: Qt.rgba(_metricsGround.r, _metricsGround.g, _metricsGround.b,
                                                   Math.max(_metricsGround.a, 0.8))
    readonly property bool touchPlatform: Qt.platform.os === "android" || Qt.platform.os === "ios"

    // Heights of the docked rows from the seven-cell reference of the bar.
    readonly property real metricsRowHeight: Math.round(97.5 * (width - 30) / (7 * 281.25))
    readonly property real profileRowHeight: Math.round(height * 0.18)
    // The top of the horizontal bar and the profile, whichever is shown
    // higher; the scene's height when neither is. A vertical bar stands at the
    // side and does not count.
    readonly property real controlsTop: Math.min(metricsShown && horizontal ? metricsPlace.y : height,
                                                 profileShown ? profilePlace.y : height)

    QtObject {
        id: _guiState
        readonly property real guiScale: Math.max(0.2, root.width / 2800)
    }

    VmraConstants { id: vmra }
    Settings {
        id: _workoutSettings
        category: "workouts"
        property bool showIntervalList: true
    }
    RideGuiControl { id: placeholderControl }
    Ride { id: placeholderRide }
    HelpMessage {
        id: helpText
        workoutActive: root.workoutPlayer !== null
        rows: Actions.helpRows(workoutActive)
    }
    ScreenshotSaver { id: screenshotSaver; rideGuiControl: root.guiControl }
    readonly property Item contentRect: root

    focus: true
    Keys.onPressed: function(event) { root.handleKey(event) }

    function toggleView() { guiControl.setMainViewModeAsString(SceneLayout.nextView(view, horizontal)) }
    function toggleProfile() { profileRow.nextState() }
    function takeScreenshot() {
        // The logo is stamped on the picture only, never on the live screen.
        logoItem.state = "on"
        contentRect.grabToImage(function(result) {
            logoItem.state = "off"
            screenshotSaver.saveScreenshot(result, root.ride)
        })
    }
    function toggleOverlay() {
        if (SceneLayout.overlayToggles(view, horizontal))
            guiControl.setShowTransparentProfile(!overlay)
    }
    function toggleQueueTotals() {
        if (!root.activityMetrics || !root.activityMetrics.queueActive) {
            guiControl.showTopMessage(qsTr("Queue totals are shown when you ride a queue"), 3000)
            return
        }
        guiControl.queueTotalsShown = !guiControl.queueTotalsShown
        // Queue figures and lap figures share the bar: one or the other.
        if (guiControl.queueTotalsShown)
            dialBar.showLap = false
        queueBadge.flash(4000, guiControl.queueTotalsShown ? qsTr("Queue totals") : qsTr("Segment totals"))
    }
    function toggleDebug() { debugItem.visible = !debugItem.visible }
    function togglePanels() {
        ranking.requestVisible = !ranking.requestVisible
        workoutCueSheetLoader.requestVisible = !workoutCueSheetLoader.requestVisible
    }
    function mapSizeName(id) {
        return id === "large" ? qsTr("Large") : id === "medium" ? qsTr("Medium") : qsTr("Small")
    }
    function cycleMapSize() {
        guiControl.cycleMapSize()
        guiControl.showTopMessage(qsTr("Map size: %1").arg(mapSizeName(guiControl.mapSizeVal)), 2000)
    }
    function toggleLapDisplay() {
        dialBar.showLap = !dialBar.showLap
        // Lap figures and queue figures share the bar: one or the other.
        if (dialBar.showLap)
            guiControl.queueTotalsShown = false
        guiControl.showTopMessage(dialBar.showLap ? qsTr("Showing lap figures") : qsTr("Showing ride figures"), 3000)
    }
    function showHelp() { helpMessageRect.showHelpMessage() }
    function openContextMenu(x, y) { rideContextMenu.popup(x, y) }

    // The shortcut keys: RideKeyMap.qml.
    function handleKey(event) { keyMap.handle(event) }
    function refocusSoon() { refocusTimer.restart() }
    RideKeyMap { id: keyMap; scene: root }

    Timer {
        id: refocusTimer
        objectName: "refocusTimer"
        interval: 250
        onTriggered: {
            // Activating the ride window behind a modal dialog makes the dialog lose its clicks.
            if (root.guiControl.isModalDialogOpen())
                return
            if (root.Window.window)
                root.Window.window.requestActivate()
            root.forceActiveFocus()
        }
    }
    Connections {
        target: root.guiControl
        function onRefocusRequested() { refocusTimer.restart() }
    }
    // Full screen, windowed, shown again or switched back to: the system hands
    // the keys to the window, not to the scene.
    Connections {
        target: root.Window.window
        ignoreUnknownSignals: true
        function onVisibilityChanged() { refocusTimer.restart() }
        function onActiveChanged() {
            if (root.Window.window && root.Window.window.active)
                refocusTimer.restart()
        }
    }
    onWidthChanged: {
        root.forceActiveFocus()
        dumpLayoutSoon("resize")
    }
    onHeightChanged: dumpLayoutSoon("resize")

    // One line per layout change: RideLayoutLog.qml.
    function dumpLayoutSoon(tag) { layoutLog.dumpSoon(tag) }
    RideLayoutLog {
        id: layoutLog
        scene: root
        boxes: () => [["video", videoRect], ["bar", dialBar], ["prof", profilePlace], ["map", map.item ? map : null],
                      ["rank", ranking], ["cue", workoutCueSheetLoader.item ? workoutCueSheetLoader : null],
                      ["topMsg", topMessage], ["logo", logoItem], ["badge", queueBadge]]
    }

    Item {
        id: videoRect
        objectName: "videoRect"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        // Below the video the docked rows take their own space; over it the video fills the scene.
        height: SceneLayout.videoHeight(root.height, root.overlay, root.metricsShown, root.metricsRowHeight,
                                        root.profileShown, root.profileRowHeight)
        clip: true

        readonly property real videoAspect: SceneLayout.videoAspect(videoOutput.sourceRect.width,
                                                                    videoOutput.sourceRect.height)
        onVideoAspectChanged: root.dumpLayoutSoon("aspect")
        // The black band above and below the picture; none when the picture fills the frame.
        readonly property real letterboxMargin: SceneLayout.letterboxMargin(
            root.guiControl.aspectRatioMode === Qt.KeepAspectRatio, width, height, videoAspect)

        // Black only where the picture leaves the frame bare: a black ground
        // under the whole picture would shade every pixel twice a frame.
        Repeater {
            model: SceneLayout.bareBands(videoRect.width, videoRect.height,
                                         videoOutput.sourceRect.width > 0 ? videoOutput.contentRect : null)
            Rectangle {
                required property var modelData
                x: modelData[0]
                y: modelData[1]
                width: modelData[2]
                height: modelData[3]
                color: "black"
            }
        }

        FilmView {
            id: videoOutput
            objectName: "videoOutput"
            anchors.fill: parent
            cropped: root.guiControl.aspectRatioMode === Qt.KeepAspectRatioByExpanding
            yuvSink: yuvOutput.videoSink
            Component.onCompleted: if (root.videoBridge) root.videoBridge.setVideoOutput(videoOutput)

            // The pictures a graphics card converts from YUV itself.
            VideoOutput {
                id: yuvOutput
                anchors.fill: parent
                visible: videoOutput.showsYuv
                fillMode: videoOutput.cropped ? VideoOutput.PreserveAspectCrop : VideoOutput.PreserveAspectFit
            }
        }

        // Until the first picture arrives the rider sees that the video is
        // loading rather than a black frame: the message, and the buffered
        // share once the player tells it (a busy sign until then).
        Rectangle {
            id: videoLoading
            objectName: "videoLoading"
            anchors.fill: parent
            // A bridge that does not tell (a still picture) has nothing to wait for.
            visible: root.videoBridge !== null && root.videoBridge.pictureShown === false
            color: "#1d273b"

            readonly property int percentage: visible && typeof root.videoBridge.loadingPercentage === "number"
                                              ? root.videoBridge.loadingPercentage : -1
            // The centre message carries the same bar while the ride waits for the video.
            readonly property bool progressShown: percentage >= 0 && !root.guiControl.showVideoBufferPercentage
            // The ride's title picture, the one the catalogue shows: the rider
            // sees where the ride goes while its film loads. Without one, the
            // plain ground.
            readonly property string pictureAddress: root.ride.rlv.imageUrl ? "" + root.ride.rlv.imageUrl : ""

            Image {
                id: loadingPicture
                objectName: "videoLoadingPicture"
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                source: videoLoading.visible && videoLoading.pictureAddress !== ""
                        ? "image://rides/" + encodeURIComponent(videoLoading.pictureAddress) : ""
                visible: status === Image.Ready
            }

            Column {
                id: loadingSign
                objectName: "videoLoadingSign"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                // Above the centre message, where the rows never are; under the top message.
                y: Math.max(topMessage.visible ? topMessage.y + topMessage.height + 10 : 10,
                            centreMessage.y - height - 20)

                MessagePanel {
                    id: loadingText
                    objectName: "videoLoadingText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Loading Video")
                    maxWidth: videoRect.width * 0.6
                    textFormat: Text.PlainText
                    fontSize: 24
                    fadeWithText: false
                }
                Rectangle {
                    objectName: "videoLoadingBar"
                    visible: videoLoading.progressShown
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.max(loadingText.width, 200)
                    height: Math.max(8, Math.round(24 * _guiState.guiScale))
                    radius: height / 2
                    color: root.messageGround
                    Rectangle {
                        width: parent.width * Math.max(0, videoLoading.percentage) / 100
                        height: parent.height
                        radius: parent.radius
                        color: vmra.bufferingBar
                    }
                }
                MessagePanel {
                    objectName: "videoLoadingPercentage"
                    visible: videoLoading.progressShown
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: videoLoading.percentage + "%"
                    maxWidth: videoRect.width * 0.6
                    textFormat: Text.PlainText
                    fontSize: 18
                    fadeWithText: false
                }
                CalmBusyIndicator {
                    objectName: "videoLoadingBusy"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.max(32, Math.round(72 * _guiState.guiScale))
                    height: width
                    running: videoLoading.visible && videoLoading.percentage < 0
                    visible: running
                }
            }
        }

        // The right-hand column: the live map, and below it the ranking on a
        // plain ride or the cue sheet on a workout ride, in one shared place.
        Item {
            id: rightColumn
            objectName: "panelColumn"
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.top: parent.top
            anchors.topMargin: videoRect.letterboxMargin + 15
            width: map.width
            height: 0
        }
        readonly property real panelsTop: root.guiControl.mapModeVal === "off" ? videoRect.letterboxMargin + 15
                                                                              : map.y + map.height + 15

        Ranking {
            id: ranking
            objectName: "ranking"
            property bool requestVisible: true
            visible: requestVisible && root.workoutPlayer === null
            anchors.right: parent.right
            anchors.rightMargin: 15
            y: videoRect.panelsTop
            Binding on competitors {
                when: root.competitors !== null
                value: root.competitors
            }
            guiControl: root.guiControl
            guiScale: _guiState.guiScale
            maxHeight: {
                // The mapping notifies nothing, so its inputs are read here.
                const below = profilePlace.visible && profilePlace.height > 0 ? profilePlace : dialBar
                void [profilePlace.y, profilePlace.height, profilePlace.visible, dialBar.y, dialBar.height, videoRect.height]
                const limitY = below.mapToItem(videoRect, 0, 0).y
                return Math.max(0, limitY - y - 10)
            }
        }

        Loader {
            id: workoutCueSheetLoader
            objectName: "workoutCueSheetLoader"
            property bool requestVisible: _workoutSettings.showIntervalList
            active: root.workoutPlayer !== null
            asynchronous: true
            visible: requestVisible && root.workoutPlayer !== null
            anchors.right: parent.right
            anchors.rightMargin: 15
            y: videoRect.panelsTop
            sourceComponent: WorkoutCueSheet { guiControl: root.guiControl }
            onLoaded: {
                item.workoutPlayer = root.workoutPlayer
                _workoutCueSheetScaleBinding.target = item
            }
            Binding {
                id: _workoutCueSheetScaleBinding
                target: null
                property: "guiScale"
                value: _guiState.guiScale
            }
        }

        Loader {
            id: workoutMessageLoader
            objectName: "workoutMessageLoader"
            active: root.workoutPlayer !== null
            asynchronous: true
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            // Over the video the message stands above the profile and the bar,
            // never behind the workout strip's bars.
            anchors.bottomMargin: Math.max(0, videoRect.height - root.controlsTop)
            width: videoRect.width / 1.666
            height: videoRect.height / 1.666
            sourceComponent: WorkoutMessageItem {}
            onLoaded: {
                item.workoutPlayer = root.workoutPlayer
                workoutMessageGuiScaleBinding.target = item
            }
            Binding {
                id: workoutMessageGuiScaleBinding
                target: null
                property: "guiScale"
                value: _guiState.guiScale
            }
        }

        Loader {
            id: map
            objectName: "map"
            property bool isLoaded: false
            readonly property real sizeDivisor: root.guiControl.mapSizeVal === "large" ? 6
                                                : root.guiControl.mapSizeVal === "medium" ? 8 : 10
            function nextState() { if (item) item.nextState() }
            active: root.ride.trackAvailable
            asynchronous: true
            visible: isLoaded && root.ride.trackAvailable
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.top: parent.top
            anchors.topMargin: videoRect.letterboxMargin + 15
            height: videoRect.width / sizeDivisor
            width: height * 1.3
            sourceComponent: LiveMap { guiControl: root.guiControl }
            onLoaded: {
                isLoaded = true
                for (const binding of [mapMetricsBinding, mapCompetitorsBinding, mapRideBinding, mapPathBinding])
                    binding.target = item
            }
            Binding { id: mapMetricsBinding; target: null; property: "activityMetrics"; value: root.activityMetrics }
            Binding { id: mapCompetitorsBinding; target: null; property: "competitors"; value: root.competitors }
            Binding { id: mapRideBinding; target: null; property: "ride"; value: root.ride }
            Binding { id: mapPathBinding; target: null; property: "showPathOnMap"; value: root.guiControl.showPathOnMap }
        }

        // The shortcut keys, beside the map and the panel column, for five
        // seconds at a time; each request starts the five seconds again.
        Rectangle {
            id: helpMessageRect
            objectName: "helpMessage"
            visible: false
            color: root.messageGround
            radius: 15
            width: helpMessageText.width + 20
            height: helpMessageText.height + 20
            anchors.top: parent.top
            anchors.topMargin: videoRect.letterboxMargin + 15
            anchors.right: target === "ranking" ? ranking.left
                         : target === "cue" ? workoutCueSheetLoader.left
                         : target === "map" ? map.left : parent.right
            anchors.rightMargin: 15
            // The room beside and above the ride's figures: right of a bar
            // that stands in a column, above the bar or the profile at the
            // foot.
            readonly property real roomLeft: root.metricsShown && !root.horizontal
                                             ? dialBar.x + dialBar.panelRight + 15 : 15
            readonly property real roomRight: (target === "ranking" ? ranking.x
                                               : target === "cue" ? workoutCueSheetLoader.x
                                               : target === "map" ? map.x : parent.width) - anchors.rightMargin
            readonly property real roomBottom: Math.min(parent.height, root.controlsTop) - 15
            // Drawn smaller as a whole, its table's spacing with it, from its
            // top right corner.
            scale: Math.min(1, (roomRight - roomLeft) / Math.max(1, width),
                            (roomBottom - y) / Math.max(1, height))
            transformOrigin: Item.TopRight
            // The map's own state counts: after a tile error it is off while the saved mode is not.
            readonly property string target: SceneLayout.helpTarget(
                map.item !== null && map.item.state !== "off", map.width,
                { visible: ranking.visible, width: ranking.width },
                root.competitors !== null && root.competitors.rankingAvailable,
                { visible: workoutCueSheetLoader.visible, width: workoutCueSheetLoader.width },
                root.workoutPlayer !== null)

            function showHelpMessage() {
                helpHideSequence.stop()
                opacity = 1
                visible = true
                helpHideSequence.start()
            }
            SequentialAnimation {
                id: helpHideSequence
                objectName: "helpHideSequence"
                PauseAnimation { duration: 5000 }
                NumberAnimation { target: helpMessageRect; property: "opacity"; to: 0; duration: 500 }
                PropertyAction { target: helpMessageRect; property: "visible"; value: false }
            }
            Text {
                id: helpMessageText
                anchors.centerIn: parent
                textFormat: Text.RichText
                color: vmra.smokeWhite
                font.family: vmra.fontFamilyAlt
                font.styleName: vmra.fontStyleAlt
                font.pixelSize: Math.max(1, Math.floor(36 * _guiState.guiScale))
                text: helpText.text
            }
        }

        MessageItem {
            id: topMessage
            objectName: "topMessage"
            z: 2
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 10
            messageText: root.guiControl.topMessageText
            guiControl: root.guiControl
            pace: root.videoBridge
            guiScale: _guiState.guiScale
            fontSize: 36
            maxWidth: videoRect.width * 0.6
        }

        Item {
            id: centreMessage
            objectName: "centreMessage"
            z: 2
            anchors.horizontalCenter: parent.horizontalCenter
            // Centred, but never under the top message.
            y: Math.max((parent.height - height) / 2, topMessage.visible ? topMessage.y + topMessage.height + 10 : 0)
            width: centrePanel.width
            height: centrePanel.height + (bufferBar.visible ? bufferBar.height + bufferPercentage.height + 20 : 0)
            // A message let fade after a while (the finish) shows more of the
            // film through a lighter panel; its words stay whole, since the
            // text faded with its panel is lost on a bright frame.
            readonly property bool faded: root.guiControl.messageOpacity > 0 && root.guiControl.messageOpacity < 1
            opacity: centreFade.value
            PicturePacedFade {
                id: centreFade
                target: root.guiControl.messageOpacity > 0 ? 1 : 0
                pace: root.videoBridge
            }

            MessagePanel {
                id: centrePanel
                objectName: "centrePanel"
                text: root.guiControl.messageText
                // Styled text centres the finish rosette with its line; rich
                // text would draw it at the left edge and leave its room empty.
                textFormat: Text.StyledText
                fontSize: 36
                maxWidth: videoRect.width * 0.6
                fadeWithText: false
                faded: centreMessage.faded
            }
            Rectangle {
                id: bufferBar
                objectName: "bufferBar"
                visible: root.guiControl.showVideoBufferPercentage
                anchors.top: centrePanel.bottom
                anchors.topMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(centrePanel.width, 200)
                height: Math.max(8, Math.round(24 * _guiState.guiScale))
                radius: height / 2
                color: root.guiControl.metricsBackgroundColorVal
                Rectangle {
                    width: parent.width * Math.min(100, Math.max(0, root.guiControl.initialBufferingPercentage)) / 100
                    height: parent.height
                    radius: parent.radius
                    color: vmra.bufferingBar
                }
            }
            MessagePanel {
                id: bufferPercentage
                objectName: "bufferPercentage"
                visible: bufferBar.visible
                anchors.top: bufferBar.bottom
                anchors.topMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.guiControl.initialBufferingPercentage + "%"
                maxWidth: videoRect.width * 0.6
                textFormat: Text.PlainText
                fontSize: 18
                fadeWithText: false
            }
        }

        Image {
            id: logoItem
            objectName: "logoItem"
            z: 10
            state: "off"
            states: [State { name: "off" }, State { name: "on" }]
            visible: state === "on" && root.ride.isWebRide && root.guiControl.metricsHorizontally
            x: 15
            y: videoRect.letterboxMargin + 15
            width: videoRect.width / 20
            height: width
            source: "qrc:/res/velomira-logo.png"
            asynchronous: true
            fillMode: Image.PreserveAspectFit
        }

        // The ride is not protected against a crash: said for as long as it
        // lasts, whatever the top message shows meanwhile (which tells why
        // when it begins, and when it ends).
        Rectangle {
            id: unprotectedSign
            objectName: "unprotectedSign"
            z: 100
            visible: root.guiControl.crashUnprotected
            x: 15
            // Under a notice wide enough to reach it, else at the top.
            readonly property real topY: (logoItem.visible ? logoItem.y + logoItem.height
                                                            : videoRect.letterboxMargin) + 15
            y: topMessage.visible && topMessage.x < x + width + 10
               ? Math.max(topY, topMessage.y + topMessage.height + 10) : topY
            width: unprotectedLabel.implicitWidth + 28
            height: unprotectedLabel.implicitHeight + 12
            radius: height / 2
            color: vmra.unprotectedGround
            border.width: 1
            border.color: vmra.unprotectedEdge
            Text {
                id: unprotectedLabel
                objectName: "unprotectedSignLabel"
                anchors.centerIn: parent
                color: "white"
                font.bold: true
                font.pixelSize: Math.max(13, Math.floor(22 * _guiState.guiScale))
                textFormat: Text.PlainText
                text: qsTr("Not protected against a crash")
            }
        }

        DebugItem {
            id: debugItem
            objectName: "debugItem"
            z: 10
            visible: false
            anchors.top: parent.top
            width: parent.width
            debugItemObject: root.guiControl.debugItemObject
        }

        WattBikeIndicatorItem {
            objectName: "wattbikeIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height / 10
            visible: root.guiControl.showWattbikeIndicatorItem
            ride: root.ride
            riderDistance: root.activityMetrics ? root.activityMetrics.distanceOnTrack : 0
            guiScale: _guiState.guiScale
        }

        // Queue badge: the segment's place in the ride queue, shown for a few seconds at a time.
        Rectangle {
            id: queueBadge
            objectName: "queueBadge"
            z: 100
            property bool flashOn: false
            property string note: ""
            function flash(ms, newNote) {
                if (root.guiControl.queueBadgeText === "")
                    return
                note = newNote ? newNote : ""
                flashOn = true
                queueBadgeTimer.interval = ms
                queueBadgeTimer.restart()
            }
            anchors.horizontalCenter: parent.horizontalCenter
            // From the frame, not the picture: with the whole video shown it sits in the letterbox bar.
            anchors.top: parent.top
            anchors.topMargin: 15
            width: queueBadgeLabel.implicitWidth + 28
            height: queueBadgeLabel.implicitHeight + 12
            radius: height / 2
            color: vmra.queueBadgeGround
            border.width: 1
            border.color: vmra.queueEdge
            opacity: badgeFade.value
            visible: opacity > 0
            PicturePacedFade {
                id: badgeFade
                target: queueBadge.flashOn && root.guiControl.queueBadgeText !== ""
                        && root.guiControl.topMessageText === "" ? 1 : 0
                duration: 600
                pace: root.videoBridge
            }
            onOpacityChanged: if (opacity === 0) note = ""
            Text {
                id: queueBadgeLabel
                objectName: "queueBadgeLabel"
                anchors.centerIn: parent
                color: "white"
                font.bold: true
                font.pixelSize: Math.max(13, Math.floor(22 * _guiState.guiScale))
                textFormat: Text.PlainText
                text: root.guiControl.queueBadgeText
                      + (queueBadge.note !== "" ? "  \u00b7  " + queueBadge.note
                                                 : root.guiControl.queueTotalsShown ? "  \u00b7  " + qsTr("Queue totals") : "")
            }
            Timer {
                id: queueBadgeTimer
                onTriggered: queueBadge.flashOn = false
            }
            Connections {
                target: root.guiControl
                function onQueueBadgeTextChanged() { queueBadge.flash(8000) }
                function onQueueBoundaryChanged() { if (root.guiControl.queueBoundaryActive) queueBadge.flash(4000) }
            }
            Component.onCompleted: flash(8000)
        }

        // Between two segments of a queue: what was ridden, what comes next, and the choice.
        Rectangle {
            id: queueBoundaryOverlay
            objectName: "queueBoundaryOverlay"
            anchors.fill: parent
            z: 300
            visible: root.guiControl.queueBoundaryActive
            color: vmra.queueDim
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
            }
            Rectangle {
                id: boundaryCard
                objectName: "queueBoundaryCard"
                anchors.centerIn: parent
                width: Math.min(0.6 * videoRect.width, 560)
                height: boundaryCol.implicitHeight + 48
                radius: 14
                color: vmra.queueCard
                border.width: 1
                border.color: vmra.queueCardEdge
                Column {
                    id: boundaryCol
                    anchors.centerIn: parent
                    width: boundaryCard.width - 48
                    spacing: 12
                    CardText {
                        objectName: "boundaryTitle"
                        text: root.guiControl.queueBoundaryTitle
                        font.pointSize: vmra.queueTitlePoints
                        font.bold: true
                        wrapMode: Text.WordWrap
                    }
                    CardText {
                        text: root.guiControl.queueBoundarySummary
                        color: vmra.queueSummaryText
                        font.pointSize: vmra.queueTextPoints
                    }
                    CardText {
                        objectName: "boundaryNext"
                        text: root.guiControl.queueBoundaryNextText
                        visible: text !== ""
                        color: vmra.queueNextText
                        font.pointSize: vmra.queueTextPoints
                        wrapMode: Text.WordWrap
                    }
                    CardText {
                        objectName: "boundaryCountdown"
                        text: qsTr("Continuing in %1s\u2026").arg(root.guiControl.queueBoundaryCountdown)
                        color: vmra.queueCountdownText
                        font.pointSize: vmra.queueCountdownPoints
                    }
                    CardText {
                        text: root.guiControl.queueBoundaryCanSkip
                              ? qsTr("Enter: continue  \u00b7  Esc: end queue  \u00b7  S: skip next")
                              : qsTr("Enter: continue  \u00b7  Esc: end queue")
                        color: vmra.queueHintText
                        font.pointSize: vmra.queueHintPoints
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 10
                        CardButton {
                            objectName: "boundaryEnd"
                            label: qsTr("End queue")
                            onClicked: root.guiControl.boundaryEndQueue()
                        }
                        CardButton {
                            objectName: "boundarySkip"
                            visible: root.guiControl.queueBoundaryCanSkip
                            label: qsTr("Skip next")
                            onClicked: root.guiControl.boundarySkipNext()
                        }
                        CardButton {
                            objectName: "boundaryContinue"
                            label: qsTr("Continue now")
                            primary: true
                            onClicked: root.guiControl.boundaryContinueNow()
                        }
                    }
                }
            }
        }
    }

    // Place of the metrics bar: docked under the video, or over its foot.
    Rectangle {
        id: metricsPlace
        objectName: "metricsBarPlace"
        visible: root.metricsShown
        anchors.left: parent.left
        anchors.right: parent.right
        // A vertical bar hangs from the top of the picture. Over the video a
        // horizontal bar stands on the profile, or keeps clear of the
        // picture's lower edge (under the profile too), so its figures never
        // touch the window's edge.
        y: !root.horizontal ? videoRect.letterboxMargin
           : !root.overlay ? videoRect.height + (root.profileOnTop && root.profileShown ? root.profileRowHeight : 0)
           : root.profileShown && !root.profileOnTop ? profilePlace.y - height
           : root.height - height - videoRect.letterboxMargin - 15
        height: root.horizontal ? root.metricsRowHeight : dialBar.height
        // Over the video the dial bar paints its own panel.
        color: !root.overlay ? vmra.dockedBarGround : "transparent"
        radius: !root.overlay ? 0 : root.guiControl.hudTheme.metricsPanelRadius
    }
    RideDialBar {
        id: dialBar
        objectName: "rideDialBar"
        visible: root.metricsShown
        anchors.left: parent.left
        anchors.bottom: metricsPlace.bottom
        width: root.width
        fillWidth: !root.overlay
        maxHeight: root.metricsRowHeight
        guiControl: root.guiControl
        workoutPlayer: root.workoutPlayer
        // A hidden bar reads its own empty figures: the live ones would
        // change its texts, and so ask for window frames, unseen.
        Binding on activityMetrics {
            when: root.activityMetrics !== null && root.metricsShown
            value: root.activityMetrics
        }
    }

    // Place of the profile row: under the bar when docked, or over the video.
    Rectangle {
        id: profilePlace
        objectName: "profileRowPlace"
        visible: root.profileShown
        anchors.left: parent.left
        anchors.right: parent.right
        // Over the video the profile ends on the picture's lower edge, lifted
        // above the bar when the rider put the profile on top.
        y: !root.overlay ? videoRect.height + (root.metricsShown && !root.profileOnTop ? root.metricsRowHeight : 0)
           : root.profileOnTop && root.metricsShown ? metricsPlace.y - height
           : root.height - height - videoRect.letterboxMargin
        height: root.profileRowHeight
        color: "transparent"

        ProfileRow {
            id: profileRow
            anchors.fill: parent
            guiControl: root.guiControl
            ride: root.ride
            activityMetrics: root.activityMetrics
            competitors: root.competitors
            workoutPlayer: root.workoutPlayer
            guiScale: _guiState.guiScale
            overVideo: root.overlay
        }
    }

    MouseArea {
        id: pointer
        objectName: "mouseArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        // The pointer hides a second after it last moved sideways, so it never sits on the video.
        property real lastX: -1
        cursorShape: Qt.ArrowCursor
        onPositionChanged: function(mouse) {
            if (mouse.x === lastX)
                return
            lastX = mouse.x
            cursorShape = Qt.ArrowCursor
            mouseMoveTimer.restart()
        }
        Timer {
            id: mouseMoveTimer
            interval: 1000
            onTriggered: pointer.cursorShape = Qt.BlankCursor
        }
        Component.onCompleted: mouseMoveTimer.start()
        // While the boundary card is up, left presses go to the card.
        onPressed: function(mouse) {
            mouse.accepted = !(mouse.button === Qt.LeftButton && root.guiControl.queueBoundaryActive)
        }
        onClicked: function(mouse) {
            root.forceActiveFocus()
            if (mouse.button === Qt.RightButton)
                rideContextMenu.popup()
        }
        onPressAndHold: if (root.touchPlatform) rideContextMenu.popup()
    }

    // Every key action, for a rider on mouse or touch alone: RideContextMenu.qml.
    RideContextMenu {
        id: rideContextMenu
        scene: root
        guiScale: _guiState.guiScale
    }
    // M switches the map on and off; where there is no map to show, the
    // rider is told why, as with the other keys that cannot act.
    function nextMapState() {
        if (!map.item) {
            guiControl.showTopMessage(root.ride.trackAvailable ? qsTr("The map is still loading")
                                                               : qsTr("This ride has no map: it has no GPS track"), 3000)
            return
        }
        if (map.item.state === "off" && map.item.unavailableText !== "") {
            guiControl.showTopMessage(map.item.unavailableText, 3000)
            return
        }
        map.nextState()
    }

    component CardText: Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        textFormat: Text.PlainText
    }

    component CardButton: Rectangle {
        id: cardButton
        property string label: ""
        property bool primary: false
        signal clicked()
        // Its own, so that the component reads no id of the scene around it.
        readonly property VmraConstants constants: VmraConstants {}
        height: 40
        width: cardButtonLabel.implicitWidth + 28
        radius: 8
        color: primary ? (cardButtonArea.pressed ? cardButton.constants.queuePrimaryPressed : cardButton.constants.queuePrimary)
                       : (cardButtonArea.pressed ? cardButton.constants.queueButtonPressed
                                                 : cardButton.constants.queueButton)
        border.width: primary ? 0 : 1
        border.color: cardButton.constants.queueEdge
        Text {
            id: cardButtonLabel
            anchors.centerIn: parent
            text: cardButton.label
            color: "white"
            font.pointSize: cardButton.constants.queueCountdownPoints
            font.bold: cardButton.primary
        }
        MouseArea {
            id: cardButtonArea
            anchors.fill: parent
            onClicked: cardButton.clicked()
        }
    }

    component MessagePanel: Rectangle {
        id: panel
        property string text: ""
        property int fontSize: 24
        property real maxWidth: 0
        property bool fadeWithText: true
        property bool fadeIn: true
        property int textFormat: Text.RichText
        // The lightest panel under which the words still read over a white frame.
        property bool faded: false
        readonly property real padding: Math.round(0.35 * fontSize * _guiState.guiScale * 2)
        radius: 15
        color: faded ? Qt.rgba(root.messageGround.r, root.messageGround.g, root.messageGround.b, 0.75)
                     : root.messageGround
        Behavior on color { ColorAnimation { duration: 500 } }
        width: label.width + 2 * padding
        height: label.height + 2 * padding
        opacity: !fadeWithText || text !== "" ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            enabled: panel.fadeIn
            NumberAnimation { duration: 500 }
        }
        // Styled text that may wrap reports the width of all its lines in a
        // row; the same text unwrapped gives the widest line.
        Text {
            id: unwrapped
            visible: false
            text: panel.textFormat === Text.StyledText ? panel.text : ""
            textFormat: Text.StyledText
            font: label.font
        }
        Text {
            id: label
            x: panel.padding
            y: panel.padding
            width: Math.min(panel.textFormat === Text.StyledText ? unwrapped.implicitWidth : implicitWidth,
                            Math.max(0, panel.maxWidth - 2 * panel.padding))
            text: panel.text
            textFormat: panel.textFormat
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: vmra.smokeWhite
            font.family: vmra.fontFamilyAlt
            font.styleName: vmra.fontStyleAlt
            font.pixelSize: Math.max(10, Math.floor(panel.fontSize * _guiState.guiScale * 2))
        }
    }

    Component.onCompleted: {
        dumpLayoutSoon("load")
        guiControl.guiSetupCompleted()
        // Also when the scene is mounted into a shell window that is already shown.
        refocusTimer.start()
    }
}

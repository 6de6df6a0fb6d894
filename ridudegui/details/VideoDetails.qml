import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The ride beside the catalogue: its picture, name, figures, courses,
// description, profile and download state, and the button that takes it to
// the ride-start screen. Everything comes from the back-end `b`; without one
// the pane shows an empty, inert frame.
Pane {
    id: root

    property var b: null
    readonly property bool compact: {
        const h = Window.height
        const w = Window.width
        const mobile = Qt.platform.os === "android" || Qt.platform.os === "ios"
        return h > 0 && (h < 520 || (mobile && w < 1400))
    }
    readonly property color accentSoft: ThemeColors.accentSoft

    // A ride to show: without one the pane says so instead of a frame of empty labels.
    readonly property bool hasRide: !!b && !!b.selectRideEnabled
    // The scroll bar's own lane at the right while the content scrolls; the pinned
    // rows below keep out of it too, so that every card ends on one line.
    readonly property real laneWidth: detailFlick.needsScroll ? detailScrollBar.width : 0

    signal backRequested()

    padding: 0
    background: Item {}
    font.family: "Inter"

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    // A flag of the ride by its title, off in the page's text colour.
    component FlagButton: RideFlagButton { size: 22 }

    // A disabled button looks as every shared one does (SettingsButton): its
    // words in the theme's disabled ink on the card's own ground.
    component SmallButton: Button {
        id: sb
        implicitHeight: 32
        leftPadding: 12
        rightPadding: 12
        background: Rectangle {
            radius: 9
            color: !sb.enabled ? ThemeColors.surface : (sb.pressed || sb.hovered) ? ThemeColors.surface3 : ThemeColors.surface2
            FocusRing { shown: sb.visualFocus; controlRadius: 9 }
        }
        contentItem: Label {
            text: sb.text
            font: sb.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: sb.enabled ? pal.windowText : ThemeColors.disabledLabel
        }
    }

    component LinkButton: AbstractButton {
        id: lb
        hoverEnabled: true
        background: Item { FocusRing { shown: lb.visualFocus; controlRadius: 4 } }
        implicitWidth: lbText.implicitWidth + 4
        implicitHeight: lbText.implicitHeight + 8
        contentItem: Label {
            id: lbText
            text: lb.text
            color: ThemeColors.accentText
            font.weight: Font.Medium
            font.underline: lb.hovered
            verticalAlignment: Text.AlignVCenter
        }
    }

    // A pane taller than its room scrolls to the control Tab reached, clear
    // of the fade at its lower edge.
    FocusInView { flickable: detailFlick; within: contentCol; margin: 36 }

    Flickable {
        id: detailFlick
        objectName: "detailFlick"
        readonly property bool needsScroll: root.compact || contentCol.implicitHeight > height
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: pinnedDownloadControls.top
        anchors.bottomMargin: 12
        visible: root.hasRide
        clip: true
        interactive: needsScroll
        contentWidth: width
        contentHeight: contentCol.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            id: detailScrollBar
            objectName: "detailScrollBar"
            // Shown for as long as part of the pane is out of sight, so that a cut
            // section reads as "scroll for more".
            policy: detailFlick.needsScroll && detailFlick.contentHeight > detailFlick.height + 1
                    ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: contentCol
            width: detailFlick.needsScroll ? detailFlick.width - detailScrollBar.width : detailFlick.width
            height: detailFlick.needsScroll ? implicitHeight : detailFlick.height
            spacing: 12

            RowLayout {
                id: topRow
                // The picture yields (down to the minimum) where the window is too short for
                // it and the ride's name and figures together: those stay in sight.
                readonly property int heroFitHeight: Math.min(Math.round(detailFlick.width / heroPanel.heroAspect),
                                                              detailFlick.height - 12 - detailsCard.headHeight)
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: root.compact ? 160 : Math.min(560, heroFitHeight)
                Layout.minimumHeight: root.compact ? 100 : 150
                Layout.maximumHeight: root.compact ? 220 : Math.min(560, heroFitHeight)
                spacing: 12

                Rectangle {
                    id: heroPanel
                    objectName: "heroPanel"
                    readonly property real heroAspect: heroImage.sourceSize.width > 0 && heroImage.sourceSize.height > 0
                                                       ? heroImage.sourceSize.width / heroImage.sourceSize.height
                                                       : 960 / 464
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: root.compact ? Math.round(height * heroAspect) : -1
                    Layout.maximumWidth: root.compact ? Math.round(height * heroAspect) : Number.POSITIVE_INFINITY
                    radius: 16
                    color: ThemeColors.surface
                    clip: true
                    Image {
                        id: heroImage
                        anchors.fill: parent
                        source: root.b ? root.b.heroImageSource : ""
                        asynchronous: true
                        mipmap: true
                        smooth: true
                        fillMode: Image.PreserveAspectCrop
                    }
                    // While the ride's picture loads, when it cannot be had or
                    // when there is none, the plate says so.
                    PicturePlaceholder {
                        anchors.fill: parent
                        visible: heroImage.status !== Image.Ready
                        color: "transparent"
                        readonly property string told: root.b ? (root.b.heroStatus || "") : ""
                        status: told === "loading" || heroImage.status === Image.Loading ? Image.Loading
                              : told === "failed" || heroImage.status === Image.Error ? Image.Error
                              : Image.Null
                    }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    active: root.compact
                    visible: active
                    sourceComponent: profileComponent
                }
            }

            Rectangle {
                id: detailsCard
                objectName: "detailsCard"
                // The name and the figures with the card's margins and spacing.
                readonly property real headHeight: 32 + nameRow.implicitHeight + statsGrid.implicitHeight + 4 * cardCol.spacing + 2
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: root.compact ? Math.max(260, cardCol.implicitHeight + 32)
                                                     : cardCol.narrow ? 460 : 330
                Layout.minimumHeight: root.compact ? 200 : cardCol.narrow ? 360 : 260
                radius: 16
                color: ThemeColors.surface

                ColumnLayout {
                    id: cardCol
                    readonly property bool narrow: !root.compact && width < 480
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10

                    RowLayout {
                        id: nameRow
                        Layout.fillWidth: true
                        spacing: 4
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "rideName"
                                Layout.fillWidth: true
                                text: root.b ? root.b.rlv.name : ""
                                textFormat: Text.PlainText
                                font.weight: Font.DemiBold
                                font.pointSize: ThemeColors.fontTitleLarge
                                color: pal.windowText
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            RowLayout {
                                id: placeRow
                                readonly property string country: root.b && root.b.rlv.isWebRide ? (root.b.rlv.country || "") : ""
                                visible: country !== ""
                                spacing: 8
                                Image {
                                    id: placeFlag
                                    objectName: "placeFlag"
                                    source: placeRow.country !== "" ? "image://flags/" + placeRow.country : ""
                                    asynchronous: true
                                    cache: true
                                    readonly property bool loaded: status === Image.Ready && implicitHeight > 0
                                    visible: loaded
                                    fillMode: Image.PreserveAspectFit
                                    Layout.preferredHeight: 13
                                    // From the picture, not from whether it is seen: a page out of sight
                                    // is hidden, and a width of 0 laid out then stayed once it came back.
                                    Layout.preferredWidth: loaded ? Math.round(13 * implicitWidth / implicitHeight) : 0
                                }
                                Label {
                                    text: placeRow.country
                                    textFormat: Text.PlainText
                                    color: ThemeColors.mutedText
                                }
                            }
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignTop
                            spacing: nameRow.spacing
                            visible: !!root.b && root.b.flagsVisible
                            FlagButton {
                                kind: "favorite"
                                on: !!root.b && root.b.isFavorite
                                onClicked: if (root.b) root.b.toggleFavorite()
                            }
                            FlagButton {
                                kind: "scheduled"
                                on: !!root.b && root.b.isScheduled
                                onClicked: if (root.b) root.b.toggleScheduled()
                            }
                            FlagButton {
                                kind: "website"
                                onClicked: if (root.b) root.b.openOnWebsite()
                            }
                        }
                    }

                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ThemeColors.hairline }

                    GridLayout {
                        id: statsGrid
                        Layout.fillWidth: true
                        columns: cardCol.narrow ? 2 : 4
                        columnSpacing: 12
                        rowSpacing: 10
                        RideFigure {
                            label: qsTr("Distance")
                            value: root.b ? root.b.distanceText : ""
                        }
                        RideFigure {
                            label: qsTr("Elevation")
                            value: root.b ? root.b.elevationGainText : ""
                        }
                        RideFigure {
                            label: qsTr("Ride time")
                            value: root.b ? root.b.estimatedRideTimeText : ""
                            tip: qsTr("Estimated ride time")
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: 6
                            visible: !!root.b && root.b.difficultyVisible
                            Label {
                                text: qsTr("Difficulty")
                                color: ThemeColors.mutedText
                                font.pointSize: ThemeColors.fontCaption
                            }
                            Label {
                                id: difficultyPill
                                leftPadding: 10
                                rightPadding: 10
                                topPadding: 2
                                bottomPadding: 2
                                text: root.b ? root.b.difficultyText : ""
                                color: "white"
                                font.bold: true
                                font.pointSize: ThemeColors.fontCaption
                                background: Rectangle {
                                    radius: height / 2
                                    color: root.b && root.b.difficultyColor !== "" ? ThemeColors.fillUnderText(root.b.difficultyColor)
                                                                                  : "transparent"
                                }
                            }
                        }
                    }

                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ThemeColors.hairline }

                    GridLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        columns: cardCol.narrow ? 1 : 2
                        columnSpacing: 20
                        rowSpacing: 12

                        ColumnLayout {
                            spacing: 6
                            Layout.minimumWidth: 0
                            Layout.fillHeight: !cardCol.narrow
                            Layout.fillWidth: !root.compact
                            Layout.preferredWidth: root.compact
                                                   ? Math.max(140, Math.min(0.6 * cardCol.width, heroPanel.width - 16))
                                                   : 1
                            Label {
                                text: qsTr("Course")
                                color: ThemeColors.mutedText
                                font.pointSize: ThemeColors.fontCaption
                            }
                            ListView {
                                id: coursesList
                                objectName: "coursesList"
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Layout.minimumHeight: 64
                                Layout.preferredHeight: Math.min(contentHeight, 168)
                                spacing: 2
                                clip: true
                                activeFocusOnTab: true
                                // A click hands the list the focus for its arrow keys; only
                                // Tab's focus shows the ring on the chosen course.
                                property bool pointerFocused: false
                                onActiveFocusChanged: if (!activeFocus) pointerFocused = false
                                model: root.b ? root.b.coursesModel : null
                                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; minimumSize: 0.15 }
                                Label {
                                    objectName: "noCourses"
                                    anchors.fill: parent
                                    visible: coursesList.count === 0 && root.hasRide
                                    wrapMode: Text.WordWrap
                                    color: ThemeColors.mutedText
                                    text: qsTr("No shorter courses: the ride runs from start to finish. Create one to ride a part of it.")
                                }
                                Component.onCompleted: if (root.b) currentIndex = root.b.currentCourseIndex
                                onCurrentIndexChanged: {
                                    if (root.b && root.b.currentCourseIndex !== currentIndex)
                                        root.b.currentCourseIndex = currentIndex
                                }
                                Connections {
                                    target: root.b
                                    function onCurrentCourseIndexChanged() {
                                        if (root.b && coursesList.currentIndex !== root.b.currentCourseIndex)
                                            coursesList.currentIndex = root.b.currentCourseIndex
                                    }
                                }
                                delegate: Rectangle {
                                    id: courseDelegate
                                    required property int index
                                    required property string name
                                    required property bool isResumable
                                    readonly property bool current: ListView.isCurrentItem
                                    width: ListView.view.width
                                    height: Math.max(32, courseLabel.implicitHeight + 12)
                                    radius: 9
                                    color: current ? root.accentSoft : courseHover.hovered ? ThemeColors.surface2 : "transparent"
                                    HoverHandler { id: courseHover }
                                    Rectangle {
                                        id: courseDot
                                        width: 8
                                        height: 8
                                        radius: 4
                                        x: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: courseDelegate.current ? pal.highlight : "transparent"
                                        border.width: courseDelegate.current ? 0 : 1.5
                                        border.color: ThemeColors.faintText
                                    }
                                    Label {
                                        id: courseLabel
                                        anchors.left: courseDot.right
                                        anchors.leftMargin: 10
                                        anchors.right: parent.right
                                        anchors.rightMargin: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: courseDelegate.name
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        color: courseDelegate.isResumable && !courseDelegate.current ? pal.highlight : pal.windowText
                                        font.weight: courseDelegate.isResumable || courseDelegate.current ? Font.DemiBold : Font.Normal
                                    }
                                    FocusRing {
                                        shown: courseDelegate.current && coursesList.activeFocus
                                               && !coursesList.pointerFocused
                                        controlRadius: 9
                                        // Inside the row: the list clips at its edges.
                                        gap: -4
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: {
                                            coursesList.currentIndex = courseDelegate.index
                                            if (!coursesList.activeFocus)
                                                coursesList.pointerFocused = true
                                            coursesList.forceActiveFocus()
                                        }
                                    }
                                }
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 6
                                SmallButton {
                                    objectName: "createCourseButton"
                                    text: "+  " + qsTr("Create new course")
                                    enabled: !!root.b && root.b.createNewCourseEnabled
                                    onClicked: root.b.createNewCourse()
                                }
                                SmallButton {
                                    id: removeCourseButton
                                    text: qsTr("Remove course")
                                    enabled: !!root.b && root.b.removeCourseEnabled
                                    onClicked: root.b.removeCurrentCourse()
                                }
                                // Why Remove course cannot act, on screen rather than on hover.
                                Label {
                                    objectName: "removeCourseReason"
                                    visible: root.hasRide && !removeCourseButton.enabled
                                    width: Math.min(implicitWidth, parent.width)
                                    height: Math.max(implicitHeight, removeCourseButton.height)
                                    verticalAlignment: Text.AlignVCenter
                                    wrapMode: Text.WordWrap
                                    text: qsTr("Only a course you created can be removed.")
                                    color: ThemeColors.mutedText
                                    font.pointSize: ThemeColors.fontCaption
                                }
                            }
                        }

                        ColumnLayout {
                            objectName: "descriptionColumn"
                            spacing: 6
                            visible: !!root.b && (root.b.hasDescription || root.b.videoPreviewEnabled)
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.minimumWidth: 0
                            Layout.preferredWidth: root.compact ? implicitWidth : 1
                            Label {
                                text: qsTr("About this ride")
                                visible: !!root.b && root.b.hasDescription
                                color: ThemeColors.mutedText
                                font.pointSize: ThemeColors.fontCaption
                            }
                            Flickable {
                                id: descriptionView
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Layout.preferredHeight: Math.min(descriptionText.implicitHeight, 160)
                                Layout.minimumHeight: Math.min(descriptionText.implicitHeight, 40)
                                visible: !!root.b && root.b.hasDescription
                                clip: true
                                contentWidth: width
                                contentHeight: descriptionText.implicitHeight
                                boundsBehavior: Flickable.StopAtBounds
                                interactive: contentHeight > height
                                ScrollBar.vertical: ScrollBar {
                                    policy: descriptionView.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                                }
                                // Descriptions come from the catalogue: shown as written, never as markup.
                                Label {
                                    id: descriptionText
                                    width: descriptionView.width - 6
                                    wrapMode: Text.Wrap
                                    textFormat: Text.PlainText
                                    text: root.b ? root.b.descriptionText : ""
                                    color: ThemeColors.bodyText
                                }
                            }
                            LinkButton {
                                text: "↗  " + qsTr("Show preview in browser")
                                visible: !!root.b && root.b.videoPreviewEnabled
                                onClicked: root.b.openVideoPreview()
                            }
                        }
                    }
                }
            }

            Loader {
                Layout.fillWidth: true
                Layout.preferredHeight: root.compact ? 0 : 180
                Layout.minimumHeight: root.compact ? 0 : 100
                active: !root.compact
                visible: active
                sourceComponent: profileComponent
            }

            Loader {
                Layout.fillWidth: true
                Layout.preferredHeight: item ? item.implicitHeight : 0
                active: root.compact
                visible: active && !!root.b && root.b.downloadRowVisible
                sourceComponent: downloadControlsComponent
            }
        }
    }

    // While more of the pane lies below, its lower edge fades out, so that a
    // line cut by the edge reads as "scroll for more", not as a broken layout.
    Rectangle {
        objectName: "moreBelowFade"
        anchors.left: detailFlick.left
        anchors.right: detailFlick.right
        anchors.rightMargin: root.laneWidth
        anchors.bottom: detailFlick.bottom
        height: 28
        visible: detailFlick.visible && detailFlick.contentY + detailFlick.height < detailFlick.contentHeight - 1
        gradient: Gradient {
            GradientStop { position: 0; color: ThemeColors.windowClear }
            GradientStop { position: 1; color: pal.window }
        }
    }

    Loader {
        id: pinnedDownloadControls
        objectName: "pinnedDownloadControls"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: root.laneWidth
        anchors.bottom: bottomRow.top
        anchors.bottomMargin: visible ? 12 : 0
        active: !root.compact
        visible: active && root.hasRide && !!root.b.downloadRowVisible
        height: visible && item ? item.implicitHeight : 0
        sourceComponent: downloadControlsComponent
    }

    ColumnLayout {
        objectName: "noRideNotice"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 20
        visible: !root.hasRide
        spacing: 8
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pointSize: ThemeColors.fontHeadline
            font.weight: Font.DemiBold
            color: pal.windowText
            text: qsTr("No ride selected")
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: ThemeColors.mutedText
            text: qsTr("Pick a ride in the list to see its picture, figures and courses here.")
        }
    }

    RowLayout {
        id: bottomRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: root.laneWidth
        anchors.bottom: parent.bottom
        spacing: root.compact ? 18 : 12

        Button {
            id: backToListButton
            visible: root.compact
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 54
            text: "◀  " + qsTr("Back to list")
            font.pointSize: 15
            font.weight: Font.DemiBold
            contentItem: Label {
                text: backToListButton.text
                font: backToListButton.font
                color: ThemeColors.accentText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 12
                color: backToListButton.pressed || backToListButton.hovered ? ThemeColors.surface3 : ThemeColors.surface2
                FocusRing { shown: backToListButton.visualFocus; controlRadius: 12 }
            }
            onClicked: root.backRequested()
        }

        Button {
            id: selectRide
            objectName: "selectRide"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 54
            visible: root.hasRide
            enabled: !!root.b && root.b.selectRideEnabled
            text: "▶  " + qsTr("Select ride")
            font.pointSize: 15
            font.weight: Font.DemiBold
            contentItem: Label {
                text: selectRide.text
                font: selectRide.font
                color: selectRide.enabled ? pal.highlightedText : ThemeColors.disabledLabel
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 12
                color: !selectRide.enabled ? ThemeColors.surface2
                       : selectRide.pressed ? ThemeColors.accentPressed
                       : selectRide.hovered ? ThemeColors.accentHover : pal.highlight
                // A dark line on the accent does not read in every theme; the
                // module's ring outside the button does.
                FocusRing { shown: selectRide.visualFocus; controlRadius: 12 }
            }
            onClicked: root.b.selectRide()
        }
    }

    Component {
        id: downloadControlsComponent
        Rectangle {
            radius: 12
            color: ThemeColors.surface
            implicitHeight: dlRow.implicitHeight + 12
            RowLayout {
                id: dlRow
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 6
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 8
                readonly property bool barShown: !!root.b && root.b.progressBarVisible
                Label {
                    objectName: "downloadState"
                    // A Download that cannot act says why here, not only on hover.
                    text: !root.b ? ""
                          : root.b.downloadStateText !== "" && root.b.deleteDownloadVisible && !root.b.deleteDownloadEnabled
                            ? root.b.downloadStateText + "  \u00b7  " + qsTr("only its owner can delete it")
                          : root.b.downloadStateText !== "" ? root.b.downloadStateText
                          : root.b.downloadButtonVisible && !root.b.downloadButtonEnabled ? root.b.downloadButtonTooltip
                          : root.b.downloadButtonVisible ? qsTr("Download to ride without streaming") : ""
                    color: ThemeColors.mutedText
                    elide: Text.ElideRight
                    Layout.minimumWidth: 0
                    Layout.fillWidth: !dlRow.barShown
                    Layout.maximumWidth: dlRow.barShown ? dlRow.width / 2 : Number.POSITIVE_INFINITY
                }
                ProgressBar {
                    id: progressBar
                    visible: dlRow.barShown
                    from: 0
                    to: root.b ? root.b.progressMaximum : 100
                    value: root.b ? root.b.progressValue : 0
                    Layout.fillWidth: true
                    Layout.preferredWidth: 160
                    Layout.alignment: Qt.AlignVCenter
                    background: Rectangle { implicitHeight: 6; radius: 3; color: ThemeColors.surface3 }
                    contentItem: Item {
                        implicitHeight: 6
                        Rectangle {
                            width: progressBar.visualPosition * parent.width
                            height: parent.height
                            radius: 3
                            color: pal.highlight
                        }
                    }
                }
                Label {
                    visible: dlRow.barShown && text !== ""
                    text: root.b ? root.b.progressText : ""
                    color: ThemeColors.mutedText
                    elide: Text.ElideRight
                    Layout.maximumWidth: dlRow.width * 0.35
                }
                Item { Layout.fillWidth: !dlRow.barShown; visible: !dlRow.barShown }
                SmallButton {
                    visible: !!root.b && root.b.pauseResumeVisible
                    enabled: !!root.b && root.b.pauseResumeEnabled
                    text: root.b ? root.b.pauseResumeText : ""
                    onClicked: root.b.onPauseResumeClicked()
                }
                SmallButton {
                    visible: !!root.b && root.b.deleteDownloadVisible
                    enabled: !!root.b && root.b.deleteDownloadEnabled
                    text: "×  " + qsTr("Delete")
                    ToolTip.visible: hovered && ToolTip.text !== ""
                    ToolTip.text: root.b ? root.b.deleteDownloadTooltip : ""
                    onClicked: root.b.onDeleteDownloadClicked()
                }
                SmallButton {
                    visible: !!root.b && root.b.downloadButtonVisible
                    enabled: !!root.b && root.b.downloadButtonEnabled
                    text: "↓  " + qsTr("Download")
                    ToolTip.visible: hovered && ToolTip.text !== ""
                    ToolTip.text: root.b ? root.b.downloadButtonTooltip : ""
                    onClicked: root.b.onDownloadButtonClicked()
                }
            }
        }
    }

    Component {
        id: profileComponent
        Rectangle {
            id: profileBox
            radius: 16
            color: ThemeColors.surface
            RideProfileItem {
                id: rideProfile
                anchors.fill: parent
                anchors.margins: 10
                rlv: root.b ? root.b.rlv : null
                showMarkers: true
                transparentBackground: true
                themeColor: root.palette.base
                highlightStartDistance: root.b ? root.b.currentCourseStartDistance : -1
                highlightEndDistance: root.b ? root.b.currentCourseEndDistance : -1
                highlightColor: root.palette.highlight
            }
            Rectangle {
                id: profileTip
                visible: false
                z: 10
                color: pal.window
                border.width: 1
                border.color: ThemeColors.surface3
                radius: 8
                width: profileTipLabel.implicitWidth + 16
                height: profileTipLabel.implicitHeight + 10
                Label {
                    id: profileTipLabel
                    anchors.centerIn: parent
                    color: pal.windowText
                }
            }
            MouseArea {
                anchors.fill: rideProfile
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onExited: profileTip.visible = false
                onPositionChanged: (mouse) => {
                    const t = rideProfile.tooltipForX(mouse.x)
                    if (t === "") {
                        profileTip.visible = false
                        return
                    }
                    profileTipLabel.text = t
                    const cx = mouse.x + rideProfile.x
                    const cy = mouse.y + rideProfile.y
                    const px = cx + 14 + profileTip.width <= profileBox.width ? cx + 14 : cx - 14 - profileTip.width
                    profileTip.x = Math.max(0, Math.min(px, profileBox.width - profileTip.width))
                    profileTip.y = Math.max(0, Math.min(cy + 18, profileBox.height - profileTip.height))
                    profileTip.visible = true
                }
            }
        }
    }
}

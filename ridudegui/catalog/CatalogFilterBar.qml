import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The filters and the sort of one catalogue tab. Each control hands its value
// to the back-end, which keeps the filter; the bar only shows what it was
// given. Typing and dragging apply 250 ms after the last change, because every
// apply re-filters (and often re-sorts) the whole catalogue on the GUI thread.
Pane {
    id: bar

    property var m: null
    readonly property bool web: m ? m.webRides : false
    readonly property bool compact: {
        const w = Window.window
        if (!w || w.height <= 0)
            return false
        const mobile = Qt.platform.os === "android" || Qt.platform.os === "ios"
        return w.height < 520 || (mobile && w.width < 1400)
    }
    property bool expanded: false
    readonly property int ridesFoundCount: bar.m ? bar.m.ridesFound : 0
    // The computer has no network: the list says so, and the count must not promise rides.
    property bool offline: false
    // While the web catalogue is still coming in, "0 rides found" would be a wrong answer;
    // once the list says why none came (offline, failed, given up, signed out), so does the count.
    readonly property bool loading: !!bar.m && !!bar.m.loading && !offline && !bar.m.failed
                                    && !bar.m.importTimedOut && !bar.m.signInNeeded
    readonly property string ridesFoundText: loading ? qsTr("Loading rides…")
                                                     : qsTr("%1 found").arg(QuantityTexts.rideCount(ridesFoundCount))
    // A tab without a ride has nothing to range over: its ranges show no
    // bounds of their own making and wait, disabled, for the rides.
    readonly property bool noRides: !!bar.m && bar.m.sourceCount === 0

    readonly property color accentSoft: ThemeColors.accentSoft
    readonly property color placeholderColor: ThemeColors.mutedText

    // One width for every value text, measured on the widest values the
    // back-end can show, so that a moving handle never re-lays out the grid.
    readonly property real valueColumnWidth: measureValueColumn(m, valueMetrics.font, m ? m.unitSystem : 0)

    padding: 0
    background: null
    font.family: "Inter"
    implicitHeight: column.implicitHeight + 4

    onCompactChanged: if (!compact) expanded = false
    Component.onCompleted: {
        snapSliders()
        showNameFilter()
    }
    // The window hands the page its back-ends once the page is made, often
    // after the catalogue has answered: no bounds signal follows then.
    onMChanged: {
        snapSliders()
        showNameFilter()
    }

    FontMetrics { id: valueMetrics; font: bar.font }

    function measureValueColumn(backend, font, units) {
        if (!backend)
            return 0
        let w = Math.max(valueMetrics.advanceWidth(backend.elevationValueLabel(99999)),
                         valueMetrics.advanceWidth(backend.rideTimeValueLabel(35999)))
        if (backend.webRides)
            w = Math.max(w, valueMetrics.advanceWidth("\u25CF 9999"))
        return Math.ceil(2 * w + valueMetrics.advanceWidth(" \u2013 ")) + 12
    }

    function optionIndex(options, value) {
        if (!options)
            return 0
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === value)
                return i
        return 0
    }

    function difficultyDot(score) {
        if (!m)
            return ""
        return "<font color=\"" + m.difficultyColorForScore(score) + "\">\u25CF</font> " + Math.round(score)
    }

    // Bounds first (binding them again reads the new values at once, whatever
    // order the bounds signal reaches the bindings and this call), then both
    // handles together, so neither is held back by the other or the old range.
    function snapSlider(slider, lowFn, highFn, fallbackLow, fallbackHigh) {
        slider.from = Qt.binding(() => bar.m ? lowFn() : fallbackLow)
        slider.to = Qt.binding(() => Math.max(slider.from + 1, bar.m ? highFn() : fallbackHigh))
        if (m)
            slider.setValues(lowFn(), highFn())
    }
    function snapElevation() { snapSlider(elevSlider, () => bar.m.elevationGainMin, () => bar.m.elevationGainMax, 0, 1000) }
    function snapDifficulty() { snapSlider(diffSlider, () => bar.m.difficultyMin, () => bar.m.difficultyMax, 0, 1500) }
    function snapRideTime() { snapSlider(timeSlider, () => bar.m.rideTimeMin, () => bar.m.rideTimeMax, 0, 7200) }
    function showNameFilter() {
        const text = bar.m && bar.m.nameFilter !== undefined ? bar.m.nameFilter : ""
        if (!searchApplyTimer.running && searchField.text !== text)
            searchField.text = text
        if (!compactSearchApplyTimer.running && compactSearch.text !== text)
            compactSearch.text = text
    }
    function snapSliders() {
        if (!m)
            return
        snapElevation()
        snapRideTime()
        // Read from the back-end: a new one's flag may not have reached `web` yet.
        if (m.webRides)
            snapDifficulty()
    }

    function rangeText(slider, label) {
        if (!m)
            return ""
        if (noRides)
            return "\u2013"
        // Written again in the rider's units when they change.
        return (m.unitSystem, label(Math.round(slider.first.value)) + " \u2013 " + label(Math.round(slider.second.value)))
    }

    Connections {
        target: bar.m
        ignoreUnknownSignals: true
        function onElevationGainBoundsChanged() { bar.snapElevation() }
        function onRideTimeBoundsChanged() { bar.snapRideTime() }
        function onDifficultyBoundsChanged() { if (bar.web) bar.snapDifficulty() }
        function onFiltersReset() {
            searchField.text = ""
            compactSearch.text = ""
            countryCombo.currentIndex = 0
            completedCombo.currentIndex = 0
            preDownloadCheck.checked = false
            otherRidersCheck.checked = false
            bar.snapSliders()
        }
        // A name filter applied elsewhere (a preset, the other field) shows in both fields,
        // unless the rider is still typing into one of them.
        function onNameFilterChanged() { bar.showNameFilter() }
        function onPresetApplied(completedOption, sortField) {
            completedCombo.currentIndex = bar.optionIndex(bar.m.completedOptions, completedOption)
            if (sortField >= 0)
                sortCombo.currentIndex = bar.optionIndex(bar.m.sortOptions, sortField)
        }
    }

    Timer {
        id: searchApplyTimer
        objectName: "searchApplyTimer"
        interval: 250
        onTriggered: if (bar.m) bar.m.applyNameFilter(searchField.text)
    }
    Timer {
        id: compactSearchApplyTimer
        objectName: "compactSearchApplyTimer"
        interval: 250
        onTriggered: if (bar.m) bar.m.applyNameFilter(compactSearch.text)
    }
    Timer {
        id: elevApplyTimer
        objectName: "elevApplyTimer"
        interval: 250
        onTriggered: if (bar.m) bar.m.applyElevationGainRange(Math.round(elevSlider.first.value), Math.round(elevSlider.second.value))
    }
    Timer {
        id: diffApplyTimer
        objectName: "diffApplyTimer"
        interval: 250
        onTriggered: if (bar.m) bar.m.applyDifficultyRange(Math.round(diffSlider.first.value), Math.round(diffSlider.second.value))
    }
    Timer {
        id: timeApplyTimer
        objectName: "timeApplyTimer"
        interval: 250
        onTriggered: if (bar.m) bar.m.applyRideTimeRange(Math.round(timeSlider.first.value), Math.round(timeSlider.second.value))
    }

    component CalmField: CalmTextField {
        id: field
        placeholderTextColor: ThemeColors.mutedText
        selectByMouse: true
        background: Rectangle {
            implicitWidth: 160
            radius: 10
            color: ThemeColors.surface2
            border.width: field.activeFocus ? 1 : 0
            border.color: field.palette.highlight
        }
    }

    component CalmCombo: PrefComboBox {
        id: combo
        implicitHeight: 38
        background: Rectangle {
            radius: 10
            color: combo.hovered ? ThemeColors.filterChipHover : ThemeColors.surface2
            border.width: combo.visualFocus || combo.popup.visible ? 1 : 0
            border.color: combo.palette.highlight
        }
    }

    component ToggleChip: AbstractButton {
        id: chip
        checkable: true
        hoverEnabled: true
        implicitHeight: 32
        leftPadding: 12
        rightPadding: 12
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        background: Rectangle {
            radius: height / 2
            color: chip.checked ? ThemeColors.accentSoft
                                : chip.hovered ? ThemeColors.filterChipHover : ThemeColors.surface2
            border.width: chip.visualFocus ? 1 : 0
            border.color: chip.palette.highlight
        }
        contentItem: Row {
            spacing: 7
            Rectangle {
                width: 14
                height: 14
                radius: 3
                anchors.verticalCenter: parent.verticalCenter
                color: chip.checked ? chip.palette.highlight : "transparent"
                border.width: chip.checked ? 0 : 1.5
                border.color: ThemeColors.mutedText
                Text {
                    anchors.centerIn: parent
                    visible: chip.checked
                    text: "\u2713"
                    color: chip.palette.highlightedText
                    font.bold: true
                    font.pixelSize: 11
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                color: chip.checked ? chip.palette.windowText : ThemeColors.mutedText
            }
        }
    }

    component RangeName: Label {
        color: ThemeColors.mutedText
        Layout.alignment: Qt.AlignVCenter
    }
    component RangeValue: Label {
        property real columnWidth
        color: ThemeColors.mutedText
        horizontalAlignment: Text.AlignRight
        Layout.preferredWidth: columnWidth
        Layout.minimumWidth: columnWidth
        Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 8

        RowLayout {
            id: compactBar
            objectName: "compactBar"
            Layout.fillWidth: true
            visible: bar.compact
            spacing: 8
            CalmField {
                id: compactSearch
                objectName: "compactSearch"
                Layout.fillWidth: true
                placeholderText: qsTr("Filter by ride name")
                onTextEdited: compactSearchApplyTimer.restart()
            }
            Button {
                id: filtersToggle
                objectName: "filtersToggle"
                implicitHeight: 38
                leftPadding: 14
                rightPadding: 14
                text: bar.expanded ? qsTr("Done") : qsTr("Filters")
                background: Rectangle {
                    radius: 10
                    color: bar.expanded ? bar.accentSoft : filtersToggle.hovered ? ThemeColors.filterChipHover : ThemeColors.surface2
                }
                onClicked: bar.expanded = !bar.expanded
            }
            Label {
                text: bar.ridesFoundText
                color: ThemeColors.mutedText
            }
        }

        Rectangle {
            id: formCard
            objectName: "filterForm"
            Layout.fillWidth: true
            Layout.preferredHeight: content.implicitHeight + 32
            visible: !bar.compact || bar.expanded
            radius: 16
            color: ThemeColors.surface

            GridLayout {
                id: content
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 16
                anchors.bottomMargin: 16
                columns: bar.width < 680 ? 1 : 2
                columnSpacing: 28
                rowSpacing: 16

                ColumnLayout {
                    id: leftHalf
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 0
                    spacing: 10

                    CalmField {
                        id: searchField
                        objectName: "catalogSearch"
                        Layout.fillWidth: true
                        visible: !bar.compact
                        placeholderText: qsTr("Filter by ride name")
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: qsTr("Filter by (part of) the name of the ride")
                        onTextEdited: searchApplyTimer.restart()
                    }
                    // Country and Show on rows of their own, so that each picker has the
                    // half's width and its longest entry reads whole.
                    GridLayout {
                        Layout.fillWidth: true
                        visible: bar.web
                        columns: 2
                        columnSpacing: 8
                        rowSpacing: 8
                        Label { text: qsTr("Country"); color: ThemeColors.mutedText }
                        CalmCombo {
                            id: countryCombo
                            objectName: "countryCombo"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 80
                            model: bar.m ? bar.m.countries : []
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: qsTr("Filter by country")
                            onActivated: function (index) {
                                if (bar.m)
                                    bar.m.applyCountryFilter(index <= 0 ? "" : textAt(index))
                            }
                        }
                        Label { text: qsTr("Show"); color: ThemeColors.mutedText }
                        CalmCombo {
                            id: completedCombo
                            objectName: "completedCombo"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 80
                            model: bar.m ? bar.m.completedOptions : []
                            textRole: "text"
                            valueRole: "value"
                            onActivated: function (index) {
                                if (bar.m)
                                    bar.m.applyCompletedOption(bar.m.completedOptions[index].value)
                            }
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        visible: bar.web
                        spacing: 8
                        ToggleChip {
                            id: preDownloadCheck
                            objectName: "preDownloadCheck"
                            text: qsTr("Downloaded only")
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: qsTr("Display only rides you have already downloaded to this machine")
                            onToggled: if (bar.m) bar.m.applyOnlyPreDownloaded(checked)
                        }
                        ToggleChip {
                            id: otherRidersCheck
                            objectName: "otherRidersCheck"
                            text: qsTr("Live riders only")
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: qsTr("Display rides currently in progress with other cyclists")
                            onToggled: if (bar.m) bar.m.applyOnlyWithOtherRiders(checked)
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            objectName: "catalogFound"
                            text: bar.ridesFoundText
                            color: ThemeColors.mutedText
                        }
                        Label {
                            id: syncBadge
                            Layout.fillWidth: true
                            visible: bar.web && bar.m.syncStatusVisible
                            text: bar.m ? bar.m.syncStatusText : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.italic: true
                            color: ThemeColors.mutedText
                        }
                        Item { Layout.fillWidth: true; visible: !syncBadge.visible }
                        Button {
                            id: resetButton
                            objectName: "resetFilters"
                            implicitHeight: 32
                            leftPadding: 14
                            rightPadding: 14
                            text: qsTr("Reset filters")
                            font.weight: Font.Medium
                            background: Rectangle {
                                radius: 10
                                color: resetButton.pressed || resetButton.hovered ? ThemeColors.filterChipHover : ThemeColors.surface2
                                border.width: resetButton.visualFocus ? 1 : 0
                                border.color: bar.palette.highlight
                            }
                            contentItem: Label {
                                text: resetButton.text
                                font: resetButton.font
                                color: bar.palette.windowText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            onClicked: if (bar.m) bar.m.resetFilters()
                        }
                    }
                }

                GridLayout {
                    id: rightHalf
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 0
                    columns: 3
                    columnSpacing: 14
                    rowSpacing: 6

                    RangeName { text: qsTr("Elevation") }
                    PrefRangeSlider {
                        id: elevSlider
                        objectName: "elevSlider"
                        Layout.fillWidth: true
                        enabled: !bar.noRides
                        from: bar.m ? bar.m.elevationGainMin : 0
                        to: Math.max(from + 1, bar.m ? bar.m.elevationGainMax : 1000)
                        stepSize: 1
                        snapMode: RangeSlider.SnapAlways
                        first.onMoved: elevApplyTimer.restart()
                        second.onMoved: elevApplyTimer.restart()
                    }
                    RangeValue {
                        columnWidth: bar.valueColumnWidth
                        objectName: "elevValue"
                        text: bar.m ? bar.rangeText(elevSlider, v => bar.m.elevationValueLabel(v)) : ""
                    }

                    RangeName { text: qsTr("Difficulty"); visible: bar.web }
                    PrefRangeSlider {
                        id: diffSlider
                        objectName: "diffSlider"
                        Layout.fillWidth: true
                        enabled: !bar.noRides
                        visible: bar.web
                        from: bar.m ? bar.m.difficultyMin : 0
                        to: Math.max(from + 1, bar.m ? bar.m.difficultyMax : 1500)
                        stepSize: 1
                        snapMode: RangeSlider.SnapAlways
                        first.onMoved: diffApplyTimer.restart()
                        second.onMoved: diffApplyTimer.restart()
                    }
                    RangeValue {
                        columnWidth: bar.valueColumnWidth
                        objectName: "diffValue"
                        visible: bar.web
                        textFormat: Text.StyledText
                        text: !bar.m ? "" : bar.noRides ? "\u2013"
                              : bar.difficultyDot(diffSlider.first.value) + " \u2013 " + bar.difficultyDot(diffSlider.second.value)
                    }

                    RangeName {
                        id: rideTimeName
                        text: qsTr("Ride time")
                        HoverHandler { id: rideTimeHover }
                        ToolTip.visible: rideTimeHover.hovered
                        ToolTip.delay: 500
                        ToolTip.text: qsTr("Estimated ride time")
                    }
                    PrefRangeSlider {
                        id: timeSlider
                        objectName: "timeSlider"
                        Layout.fillWidth: true
                        enabled: !bar.noRides
                        from: bar.m ? bar.m.rideTimeMin : 0
                        to: Math.max(from + 1, bar.m ? bar.m.rideTimeMax : 7200)
                        stepSize: 1
                        snapMode: RangeSlider.SnapAlways
                        first.onMoved: timeApplyTimer.restart()
                        second.onMoved: timeApplyTimer.restart()
                    }
                    RangeValue {
                        columnWidth: bar.valueColumnWidth
                        objectName: "timeValue"
                        text: bar.m ? bar.rangeText(timeSlider, v => bar.m.rideTimeValueLabel(v)) : ""
                    }

                    RangeName { text: qsTr("Sort by"); Layout.topMargin: 4 }
                    CalmCombo {
                        id: sortCombo
                        objectName: "sortCombo"
                        Layout.columnSpan: 2
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        model: bar.m ? bar.m.sortOptions : []
                        textRole: "text"
                        valueRole: "value"
                        onActivated: function (index) {
                            if (bar.m)
                                bar.m.applySortField(bar.m.sortOptions[index].value)
                        }
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The filters and the sort of one catalogue tab. Each control hands its value
// to the back-end, which keeps the filter; the bar re-reads the bounds when
// the filters are reset and the pickers when a preset is applied.
Item {
    id: bar

    property var m: null
    property bool compact: false

    implicitHeight: column.implicitHeight

    readonly property color mutedText: Qt.alpha(palette.windowText, 0.65)

    function indexOfValue(options, value) {
        for (var i = 0; i < options.length; ++i)
            if (options[i].value === value)
                return i
        return 0
    }
    function resetControls() {
        if (!m)
            return
        search.text = ""
        country.currentIndex = 0
        completed.currentIndex = 0
        onlyDownloaded.checked = false
        withRiders.checked = false
        difficulty.first.value = m.difficultyMin
        difficulty.second.value = m.difficultyMax
        elevation.first.value = m.elevationGainMin
        elevation.second.value = m.elevationGainMax
        rideTime.first.value = m.rideTimeMin
        rideTime.second.value = m.rideTimeMax
    }

    Connections {
        target: bar.m
        ignoreUnknownSignals: true
        function onFiltersReset() { bar.resetControls() }
        function onPresetApplied(completedOption, sortField) {
            completed.currentIndex = bar.indexOfValue(bar.m.completedOptions, completedOption)
            if (sortField >= 0)
                sort.currentIndex = bar.indexOfValue(bar.m.sortOptions, sortField)
        }
        function onElevationGainBoundsChanged() { elevation.first.value = bar.m.elevationGainMin; elevation.second.value = bar.m.elevationGainMax }
        function onDifficultyBoundsChanged() { difficulty.first.value = bar.m.difficultyMin; difficulty.second.value = bar.m.difficultyMax }
        function onRideTimeBoundsChanged() { rideTime.first.value = bar.m.rideTimeMin; rideTime.second.value = bar.m.rideTimeMax }
    }

    component RangeRow: ColumnLayout {
        id: rangeRow
        property alias slider: range
        property string title
        property string lowText
        property string highText
        property real from
        property real to
        signal moved(int lo, int hi)
        spacing: 0
        Layout.fillWidth: true
        RowLayout {
            Layout.fillWidth: true
            Label { text: rangeRow.title; color: bar.mutedText; font.family: "Inter"; Layout.fillWidth: true }
            Label { text: rangeRow.lowText + " – " + rangeRow.highText; color: bar.mutedText; font.family: "Inter" }
        }
        RangeSlider {
            id: range
            Layout.fillWidth: true
            from: rangeRow.from
            to: Math.max(rangeRow.from + 1, rangeRow.to)
            stepSize: 1
            snapMode: RangeSlider.SnapAlways
            first.value: rangeRow.from
            second.value: rangeRow.to
            first.onMoved: rangeRow.moved(Math.round(first.value), Math.round(second.value))
            second.onMoved: rangeRow.moved(Math.round(first.value), Math.round(second.value))
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextField {
                id: search
                objectName: "catalogSearch"
                Layout.fillWidth: true
                placeholderText: qsTr("Search rides")
                placeholderTextColor: bar.mutedText
                font.family: "Inter"
                selectByMouse: true
                onTextChanged: if (bar.m) bar.m.applyNameFilter(text)
            }
            ComboBox {
                id: sort
                objectName: "catalogSort"
                Layout.preferredWidth: 220
                model: bar.m ? bar.m.sortOptions : []
                textRole: "text"
                valueRole: "value"
                onActivated: if (bar.m) bar.m.applySortField(currentValue)
            }
            Button {
                text: qsTr("Reset")
                flat: true
                onClicked: if (bar.m) bar.m.resetFilters()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            visible: bar.m ? bar.m.webRides : false
            ComboBox {
                id: completed
                Layout.preferredWidth: 230
                model: bar.m ? bar.m.completedOptions : []
                textRole: "text"
                valueRole: "value"
                onActivated: if (bar.m) bar.m.applyCompletedOption(currentValue)
            }
            ComboBox {
                id: country
                Layout.preferredWidth: 170
                model: bar.m ? bar.m.countries : []
                onActivated: if (bar.m) bar.m.applyCountryFilter(currentIndex <= 0 ? "" : currentText)
            }
            CheckBox {
                id: withRiders
                text: qsTr("Riders on it now")
                onToggled: if (bar.m) bar.m.applyOnlyWithOtherRiders(checked)
            }
            CheckBox {
                id: onlyDownloaded
                text: qsTr("Downloaded")
                onToggled: if (bar.m) bar.m.applyOnlyPreDownloaded(checked)
            }
            Item { Layout.fillWidth: true }
        }
        GridLayout {
            Layout.fillWidth: true
            visible: !bar.compact
            columns: bar.m && bar.m.webRides ? 3 : 2
            columnSpacing: 16
            RangeRow {
                id: difficultyRow
                visible: bar.m ? bar.m.webRides : false
                title: qsTr("Difficulty")
                from: bar.m ? bar.m.difficultyMin : 0
                to: bar.m ? bar.m.difficultyMax : 1500
                lowText: bar.m ? bar.m.difficultyValueLabel(Math.round(slider.first.value)) : ""
                highText: bar.m ? bar.m.difficultyValueLabel(Math.round(slider.second.value)) : ""
                onMoved: function (lo, hi) { bar.m.applyDifficultyRange(lo, hi) }
            }
            RangeRow {
                id: elevationRow
                title: qsTr("Elevation gain")
                from: bar.m ? bar.m.elevationGainMin : 0
                to: bar.m ? bar.m.elevationGainMax : 1000
                lowText: bar.m ? bar.m.elevationValueLabel(Math.round(slider.first.value)) : ""
                highText: bar.m ? bar.m.elevationValueLabel(Math.round(slider.second.value)) : ""
                onMoved: function (lo, hi) { bar.m.applyElevationGainRange(lo, hi) }
            }
            RangeRow {
                id: rideTimeRow
                title: qsTr("Ride time")
                from: bar.m ? bar.m.rideTimeMin : 0
                to: bar.m ? bar.m.rideTimeMax : 7200
                lowText: bar.m ? bar.m.rideTimeValueLabel(Math.round(slider.first.value)) : ""
                highText: bar.m ? bar.m.rideTimeValueLabel(Math.round(slider.second.value)) : ""
                onMoved: function (lo, hi) { bar.m.applyRideTimeRange(lo, hi) }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "catalogFound"
                text: bar.m ? qsTr("%1 of %2 rides").arg(bar.m.ridesFound).arg(bar.m.sourceCount) : ""
                color: bar.mutedText
                font.family: "Inter"
            }
            Item { Layout.fillWidth: true }
            Label {
                visible: bar.m ? bar.m.syncStatusVisible : false
                text: bar.m ? bar.m.syncStatusText : ""
                textFormat: Text.PlainText
                color: bar.mutedText
                font.family: "Inter"
            }
        }
    }

    property alias difficulty: difficultyRow.slider
    property alias elevation: elevationRow.slider
    property alias rideTime: rideTimeRow.slider
}

import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import velomira

// Cutting a custom course out of a ride: the range over the ride's profile,
// the picture at its start, its length and climb, and the course's name.
DialogSheet {
    id: root

    // The dialog's back-end, from the window that shows it.
    required property CourseRangeChoice cnc
    readonly property CourseRangeChoice m: cnc

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 1040
    height: 520
    pad: 20
    // The profile and the picture grow with the window.
    bodyFills: true

    overlays: CalmToolTips {}

    GridLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        columns: 6
        rowSpacing: 6
        columnSpacing: 10

        RowLayout {
            Layout.columnSpan: 6
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            spacing: 10

            Rectangle {
                id: profileCard
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                radius: 12
                color: ThemeColors.surface

                // The ride's profile in its slope colours, with distance
                // and altitude marks, as the ride's other profiles show it.
                RideProfileItem {
                    objectName: "courseProfile"
                    anchors.fill: parent
                    anchors.margins: 4
                    rlv: root.m ? root.m.rlv : null
                    showMarkers: true
                    transparentBackground: true
                    themeColor: pal.base
                    // The chosen range stands out in a band under the marks,
                    // whose labels read on it; a veil over the ride beyond
                    // the range washed the labels there out.
                    highlightStartDistance: root.m ? root.m.startDistanceMeters : -1
                    highlightEndDistance: root.m ? root.m.endDistanceMeters : -1
                    highlightColor: ThemeColors.profileRange
                }

                function linePosition(distance, fallback) {
                    if (!root.m || root.m.totalDistanceMeters <= 0)
                        return fallback
                    const f = Math.max(0, Math.min(1, distance / root.m.totalDistanceMeters))
                    return 4 + f * (width - 8) - 1
                }

                Rectangle {
                    id: startLine
                    objectName: "startLine"
                    visible: root.m !== null
                    x: profileCard.linePosition(root.m ? root.m.startDistanceMeters : 0, 4)
                    y: 4
                    width: 2
                    height: profileCard.height - 8
                    color: ThemeColors.mark
                }
                Rectangle {
                    id: endLine
                    objectName: "endLine"
                    visible: root.m !== null
                    x: profileCard.linePosition(root.m ? root.m.endDistanceMeters : 0, profileCard.width - 4)
                    y: 4
                    width: 2
                    height: profileCard.height - 8
                    color: ThemeColors.mark
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                radius: 12
                color: ThemeColors.surface
                Image {
                    anchors.fill: parent
                    anchors.margins: 4
                    fillMode: Image.PreserveAspectFit
                    source: root.m ? root.m.startScreenshot : ""
                    cache: false
                    asynchronous: true
                }
            }
        }

        // As wide as the profile, with each handle's centre on its line:
        // the slider reaches 4 px past the card on either side, as far as
        // the lines' range is inset in it.
        Item {
            Layout.columnSpan: 6
            Layout.fillWidth: true
            implicitHeight: range.implicitHeight

            // Bound to the card, not laid out by the grid: the grid would
            // otherwise lay itself out again from the card's own width.
            PrefRangeSlider {
                id: range
                objectName: "courseRange"
                x: -4
                width: profileCard.width + 8
                leftPadding: 0
                rightPadding: 0
                from: 0
                to: root.m ? root.m.totalDistanceMeters : 1
                first.value: root.m ? root.m.startDistanceMeters : 0
                second.value: root.m ? root.m.endDistanceMeters : 1
                first.onMoved: if (root.m) root.m.startDistanceMeters = Math.floor(first.value)
                second.onMoved: if (root.m) root.m.endDistanceMeters = Math.floor(second.value)
                first.onPressedChanged: if (!first.pressed && root.m) root.m.refreshScreenshot()
            }
        }

        Label { text: qsTr("Distance"); color: ThemeColors.mutedText }
        Label {
            Layout.columnSpan: 2
            text: root.m ? root.m.distanceText : ""
            color: pal.windowText
        }
        Label { text: qsTr("Course name"); color: ThemeColors.mutedText }
        CalmTextField {
            objectName: "courseName"
            Layout.columnSpan: 2
            Layout.fillWidth: true
            placeholderText: qsTr("Type course name here")
            text: root.m ? root.m.courseName : ""
            onTextChanged: if (root.m) root.m.courseName = text
        }

        Label { text: qsTr("Elevation gain"); color: ThemeColors.mutedText }
        Label {
            Layout.columnSpan: 2
            text: root.m ? root.m.elevationGainText : ""
            color: pal.windowText
        }
        RowLayout {
            Layout.columnSpan: 3
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            SettingsButton {
                text: qsTr("Cancel")
                onClicked: if (root.m) root.m.reject()
            }
            SettingsButton {
                objectName: "saveCourse"
                text: qsTr("Save")
                enabled: root.m ? root.m.canSave : false
                accent: enabled
                ToolTip.visible: saveHover.hovered
                ToolTip.text: enabled ? qsTr("Save new course") : qsTr("Provide a name for the course before saving")
                HoverHandler { id: saveHover }
                onClicked: if (root.m) root.m.accept()
            }
        }
    }
}

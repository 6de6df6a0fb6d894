import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts

// Cutting a custom course out of a ride: the range over the ride's profile,
// the picture at its start, its length and climb, and the course's name.
Rectangle {
    id: root

    readonly property var m: typeof cnc !== "undefined" ? cnc : null
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)
    readonly property color surface: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.045)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 1040
    height: 520
    color: pal.window

    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.base: pal.base
    palette.alternateBase: pal.alternateBase
    palette.text: pal.text
    palette.button: pal.button
    palette.buttonText: pal.buttonText
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.mid: pal.mid

    CalmToolTips {}

    Pane {
        anchors.fill: parent
        padding: 0
        background: null
        font.family: "Inter"

        GridLayout {
            anchors.fill: parent
            anchors.margins: 20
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
                    color: root.surface

                    // The ride's profile as a silhouette across the whole card.
                    Canvas {
                        id: profile
                        anchors.fill: parent
                        anchors.margins: 4
                        readonly property var samples: root.m ? root.m.altitudeSamples : []
                        onSamplesChanged: requestPaint()
                        onWidthChanged: requestPaint()
                        onHeightChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            if (samples.length < 2)
                                return
                            const top = height * 0.15
                            ctx.fillStyle = Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.55)
                            ctx.beginPath()
                            ctx.moveTo(0, height)
                            for (let i = 0; i < samples.length; ++i)
                                ctx.lineTo(samples[i].x * width, top + samples[i].y * (height - top) * 0.85)
                            ctx.lineTo(width, height)
                            ctx.closePath()
                            ctx.fill()
                        }
                    }

                    function linePosition(distance, fallback) {
                        if (!root.m || root.m.totalDistanceMeters <= 0)
                            return fallback
                        const f = Math.max(0, Math.min(1, distance / root.m.totalDistanceMeters))
                        return 4 + f * (width - 8) - 1
                    }

                    Rectangle {
                        objectName: "startLine"
                        visible: root.m !== null
                        x: profileCard.linePosition(root.m ? root.m.startDistanceMeters : 0, 4)
                        y: 4
                        width: 2
                        height: profileCard.height - 8
                        color: pal.windowText
                        opacity: 0.7
                    }
                    Rectangle {
                        objectName: "endLine"
                        visible: root.m !== null
                        x: profileCard.linePosition(root.m ? root.m.endDistanceMeters : 0, profileCard.width - 4)
                        y: 4
                        width: 2
                        height: profileCard.height - 8
                        color: pal.windowText
                        opacity: 0.7
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    radius: 12
                    color: root.surface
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

            RangeSlider {
                id: range
                objectName: "courseRange"
                Layout.columnSpan: 6
                Layout.preferredWidth: profileCard.width
                Layout.alignment: Qt.AlignLeft
                from: 0
                to: root.m ? root.m.totalDistanceMeters : 1
                first.value: root.m ? root.m.startDistanceMeters : 0
                second.value: root.m ? root.m.endDistanceMeters : 1
                first.onMoved: if (root.m) root.m.startDistanceMeters = Math.floor(first.value)
                second.onMoved: if (root.m) root.m.endDistanceMeters = Math.floor(second.value)
                first.onPressedChanged: if (!first.pressed && root.m) root.m.refreshScreenshot()
            }

            Label { text: qsTr("Distance"); color: root.mutedText }
            Label {
                Layout.columnSpan: 2
                text: root.m ? root.m.distanceText : ""
                color: pal.windowText
            }
            Label { text: qsTr("Course name"); color: root.mutedText }
            CalmTextField {
                objectName: "courseName"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                placeholderText: qsTr("Type course name here")
                text: root.m ? root.m.courseName : ""
                onTextChanged: if (root.m) root.m.courseName = text
            }

            Label { text: qsTr("Elevation gain"); color: root.mutedText }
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
}

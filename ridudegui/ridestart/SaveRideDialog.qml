import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import velomira

DialogSheet {
    id: root

    readonly property var m: typeof srd !== "undefined" ? srd : null
    readonly property color mutedText: ThemeColors.mutedText
    readonly property string outcome: m ? m.outcome : "saving"
    readonly property bool failed: outcome === "saveFailed" || outcome === "uploadFailed"
    readonly property bool keptLocally: !!m && failed && m.keptLocally === true

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    // The window opens small and grows to show what failed; it never shrinks under the rider.
    implicitWidth: 440
    implicitHeight: Math.max(130, fittingHeight)
    width: 440
    height: implicitHeight
    onImplicitHeightChanged: {
        if (Window.window && Window.window.height < implicitHeight)
            Window.window.height = implicitHeight
    }
    pad: 22
    // The few lines stand in the middle of the small window.
    bodyFills: true
    bodySpacing: 0

    Component.onCompleted: if (m) m.start()

    Column {
        id: column
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 10

        Label {
            objectName: "saveHeading"
            width: parent.width
            text: root.outcome === "saved" ? qsTr("Activity Saved")
                  : root.outcome === "saveFailed" ? qsTr("Activity Not Saved")
                  : root.outcome === "uploadFailed" ? qsTr("Upload Failed")
                  : qsTr("Saving Activity")
            color: root.failed ? ThemeColors.error : pal.windowText
            elide: Text.ElideRight
            font.weight: Font.DemiBold
            font.pointSize: Qt.application.font.pointSize + 2
        }

        ProgressBar {
            id: bar
            objectName: "saveProgress"
            width: parent.width
            from: 0
            to: 100
            value: root.m ? root.m.progress : 0
            background: Rectangle {
                implicitHeight: 6
                radius: 3
                color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.10)
            }
            contentItem: Item {
                implicitHeight: 6
                Rectangle {
                    objectName: "saveProgressFill"
                    // A failure is not work in progress: the bar is full and in the failure colour.
                    width: (root.failed ? 1 : bar.visualPosition) * bar.width
                    height: 6
                    radius: 3
                    color: root.failed ? ThemeColors.error : pal.highlight
                }
            }
        }

        Label {
            id: message
            objectName: "saveMessage"
            width: parent.width
            text: root.m ? root.m.message : ""
            color: root.failed ? ThemeColors.error : root.mutedText
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        // What failed and why; its links open the Settings pane to mend it.
        Label {
            objectName: "saveFailureText"
            width: parent.width
            visible: root.failed && text !== ""
            text: root.m && root.failed ? ThemeColors.links(root.m.failureText || "", ThemeColors.link) : ""
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            color: pal.windowText
            onLinkActivated: function (link) { Qt.openUrlExternally(link) }
            HoverHandler { cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
        }

        Label {
            objectName: "saveKeptLocally"
            width: parent.width
            visible: root.keptLocally
            text: qsTr("Your ride is kept on this computer.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.weight: Font.DemiBold
            color: pal.windowText
        }

        Row {
            objectName: "saveButtons"
            visible: root.failed
            anchors.right: parent.right
            spacing: 8
            SettingsButton {
                id: retryButton
                objectName: "saveRetry"
                visible: !!root.m && root.m.canRetry === true
                accent: true
                text: qsTr("Retry")
                onClicked: if (root.m) root.m.retry()
            }
            SettingsButton {
                id: closeButton
                objectName: "saveClose"
                text: qsTr("Close")
                onClicked: if (root.m) root.m.close()
            }
        }
    }
}

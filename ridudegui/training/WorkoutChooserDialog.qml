import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The Choose Workout window: a title, how to add one's own workout files, and
// the shared workouts pane whose action picks the workout for the ride.
DialogSheet {
    id: root

    // The dialog's back-end, from the window that shows it.
    required property WorkoutChooserDialogBackend wcd
    readonly property WorkoutChooserDialogBackend m: wcd
    readonly property bool compact: height > 0 && height < 640

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 1280
    height: 820
    pad: compact ? 10 : 28
    topPadding: compact ? 8 : 22
    bottomPadding: compact ? 8 : 24
    bodySpacing: compact ? 8 : 16
    // The workouts' list takes the height the window has.
    bodyFills: true

    // The folder link may open only the rider's own workouts folder; every
    // other link goes through the application's link rules.
    function openLink(link) {
        if (root.m && link === "file://" + root.m.myWorkoutsFolder)
            Qt.openUrlExternally(link)
        else
            ExternalLinks.open(link)
    }

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: if (root.m) root.m.requestReject()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                text: qsTr("Choose a workout")
                font.bold: true
                font.pointSize: (root.compact  ? ThemeColors.fontHeadlineLarge : ThemeColors.fontDisplayLarge)
                color: pal.windowText
                elide: Text.ElideRight
            }
            Label {
                objectName: "chooserExplanation"
                Layout.fillWidth: true
                visible: !root.compact
                text: root.m ? ThemeColors.links(root.m.explanationHtml, ThemeColors.link) : ""
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                color: ThemeColors.mutedText
                onLinkActivated: (link) => root.openLink(link)
                HoverHandler { cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
            }
        }

        Button {
            id: cancelButton
            objectName: "chooserCancel"
            Layout.alignment: Qt.AlignTop
            text: qsTr("Cancel")
            implicitHeight: 38
            leftPadding: 16
            rightPadding: 16
            contentItem: Label {
                text: cancelButton.text
                font: cancelButton.font
                color: pal.buttonText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 10
                color: cancelButton.pressed || cancelButton.hovered
                       ? ThemeColors.surface3 : ThemeColors.surface2
                border.width: cancelButton.visualFocus ? 1 : 0
                border.color: pal.highlight
            }
            onClicked: if (root.m) root.m.requestReject()
        }
    }

    TrainingWorkoutsPane {
        objectName: "chooserPane"
        Layout.fillWidth: true
        Layout.fillHeight: true
        t: root.m
        refusedFilesMessage: root.m ? root.m.refusedFilesMessage : ""
        actionText: qsTr("Choose workout")
        hintText: qsTr("Click a heading to sort · double-click a workout to choose it")
    }

    overlays: CalmToolTips {}
}

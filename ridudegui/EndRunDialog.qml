import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The end of a ride: its headline figures and what becomes of it.
Rectangle {
    id: root

    readonly property var m: typeof ert !== "undefined" ? ert : null
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.65)

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    width: 520
    height: 300
    color: pal.window
    focus: true

    Keys.onReturnPressed: if (m) m.save()
    Keys.onEnterPressed: if (m) m.save()
    Keys.onEscapePressed: if (m) m.continueRide()

    component Figure: ColumnLayout {
        property string label
        property string value
        spacing: 2
        Label { text: parent.label; color: root.mutedText; font.family: "Inter" }
        Label {
            text: parent.value
            textFormat: Text.PlainText
            color: pal.windowText
            font.family: "Inter"
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 14

        Label {
            Layout.fillWidth: true
            text: root.m ? root.m.rideName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: pal.windowText
            font.family: "Inter"
            font.pixelSize: 20
            font.bold: true
        }

        RowLayout {
            spacing: 40
            Figure { label: qsTr("Distance"); value: root.m ? root.m.distanceText : "" }
            Figure { label: qsTr("Time"); value: root.m ? root.m.durationText : "" }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Button {
                objectName: "discardRide"
                text: qsTr("Discard")
                font.family: "Inter"
                onClicked: if (root.m) root.m.discard()
            }
            Button {
                objectName: "skipToCoolDown"
                visible: root.m ? root.m.canSkipToCoolDown : false
                text: qsTr("Cool down")
                font.family: "Inter"
                onClicked: if (root.m) root.m.skipToCoolDown()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "continueRide"
                text: qsTr("Continue")
                font.family: "Inter"
                onClicked: if (root.m) root.m.continueRide()
            }
            PrimaryButton {
                objectName: "saveRide"
                text: qsTr("Save")
                font.family: "Inter"
                onClicked: if (root.m) root.m.save()
            }
        }
    }
}

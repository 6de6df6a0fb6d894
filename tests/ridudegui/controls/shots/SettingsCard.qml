import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

CataloguePage {
    id: scene
    property int cardWidth: 640
    width: cardWidth
    height: 400

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right

        SettingsGroupBox {
            Layout.fillWidth: true
            title: "Ride experience"
            content: ColumnLayout {
                spacing: 0
                SettingsRow {
                    label: "Units"
                    description: "How distances and speeds are shown"
                    SettingsSegmented { options: ["Metric", "Imperial"] }
                }
                SettingsRow {
                    label: "Auto pause"
                    SettingsSwitch { checked: true }
                }
                SettingsRow {
                    label: "Video quality"
                    last: true
                    SettingsButton { text: "Test download" }
                    SettingsButton { text: "Choose folder" }
                    SettingsButton { text: "Reset"; accent: true }
                }
            }
        }
    }
}

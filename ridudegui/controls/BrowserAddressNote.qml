import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The address a browser sign-in or connection waits at, shown beside its
// waiting state: the rider whose browser did not come up copies it by hand.
ColumnLayout {
    id: note

    property string address: ""

    visible: address !== ""
    spacing: 6

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Label {
        Layout.fillWidth: true
        text: qsTr("Waiting for you in your browser. If no browser window opened, open this address in one:")
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: ThemeColors.mutedText
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        CalmTextField {
            id: field
            objectName: "browserAddress"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            readOnly: true
            selectByMouse: true
            text: note.address
            Accessible.name: qsTr("Address to open in your browser")
        }
        SettingsButton {
            objectName: "copyBrowserAddress"
            text: qsTr("Copy")
            onClicked: {
                field.selectAll()
                field.copy()
                field.deselect()
            }
        }
    }
}

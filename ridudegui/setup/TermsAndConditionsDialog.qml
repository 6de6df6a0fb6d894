import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

Rectangle {
    id: root

    readonly property var m: typeof tac !== "undefined" ? tac : null

    implicitWidth: 600
    implicitHeight: 700
    width: 600
    height: 700
    color: pal.window

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.button: pal.button
    palette.buttonText: pal.buttonText
    palette.base: pal.base
    palette.alternateBase: pal.alternateBase
    palette.text: pal.text
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.link: ThemeColors.link
    palette.mid: pal.mid

    Pane {
        anchors.fill: parent
        padding: 0
        background: null
        font.family: "Inter"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 22
            spacing: 14

            ScrollView {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                background: Rectangle {
                    radius: 14
                    color: pal.windowText
                    opacity: 0.045
                }

                Label {
                    objectName: "termsText"
                    width: scroller.availableWidth
                    padding: 16
                    textFormat: Text.RichText
                    wrapMode: Text.WordWrap
                    color: pal.text
                    text: ThemeColors.links(root.m ? root.m.termsHtml : "", ThemeColors.link)
                    onLinkActivated: (link) => ExternalLinks.open(link)

                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                }
            }

            PrefCheckBox {
                objectName: "agreeBox"
                text: qsTr("I agree with these terms and conditions")
                font.bold: true
                checked: root.m ? root.m.agreed : false
                onToggled: if (root.m) root.m.agreed = checked
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Item { Layout.fillWidth: true }

                SettingsButton {
                    objectName: "cancelButton"
                    text: qsTr("Cancel")
                    onClicked: if (root.m) root.m.requestReject()
                }

                SettingsButton {
                    objectName: "okButton"
                    text: qsTr("OK")
                    enabled: root.m ? root.m.agreed : false
                    accent: enabled
                    onClicked: if (root.m) root.m.accept()
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

DialogSheet {
    id: root

    // The terms' back-end, from the start-up that shows them.
    required property TermsAndConditionsDialogBackend tac
    readonly property TermsAndConditionsDialogBackend m: tac

    implicitWidth: 600
    implicitHeight: 700
    width: 600
    height: 700
    pad: 22
    bodySpacing: 14
    footerGap: 14
    // The terms scroll in their own box.
    bodyFills: true
    firstStop: agreeBox

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    ScrollView {
        id: scroller
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        background: Rectangle {
            radius: 14
            color: ThemeColors.surface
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
        id: agreeBox
        objectName: "agreeBox"
        // Room for its focus ring at the foot of the body, which clips.
        Layout.bottomMargin: 4
        text: qsTr("I agree with these terms and conditions")
        font.bold: true
        checked: root.m ? root.m.agreed : false
        onToggled: if (root.m) root.m.agreed = checked
    }

    footer: RowLayout {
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

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

DialogSheet {
    id: root

    // The sign-in's back-end, from the dialog's host.
    required property LoginDialogBackend loginDialog
    readonly property LoginDialogBackend m: loginDialog
    readonly property bool phone: Qt.platform.os === "android" || Qt.platform.os === "ios"

    implicitWidth: 480
    pad: 28
    bodySpacing: 14
    footerGap: 24
    focus: true
    firstStop: googleButton

    Keys.onEscapePressed: root.m.requestClose()

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Label {
        objectName: "dialogTitle"
        Layout.fillWidth: true
        text: qsTr("Log in")
        font.pointSize: ThemeColors.fontTitleLarge
        font.weight: Font.DemiBold
        color: pal.windowText
    }

    Label {
        Layout.fillWidth: true
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        color: ThemeColors.mutedText
        lineHeight: 1.1
        text: root.phone
              ? qsTr("<html><head/><body><p>Sign in once with your Google account; after that Velomira signs you in automatically. New here? First create your account on the Velomira website with Google sign-in.</p><p>The button below opens Google sign-in, and Velomira comes back on its own when you're done.</p></body></html>")
              : qsTr("<html><head/><body><p>Sign in once with your Google account; after that Velomira signs you in automatically. New here? First create your account on the Velomira website with Google sign-in.</p><p>The button below opens Google sign-in in your web browser.</p></body></html>")
    }

    // Drawn here rather than from a provider's artwork file. As wide as the
    // card lets it be, up to its own width: in a narrow card its words wrap
    // and shrink rather than run past its edge.
    BrandButton {
        id: googleButton
        objectName: "googleButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        Layout.fillWidth: true
        Layout.maximumWidth: 382
        enabled: root.m.signInButtonEnabled
        implicitWidth: 382
        implicitHeight: 96
        onClicked: root.m.signInWithGoogle()
        inset: 4
        fill: ThemeColors.googleBlue
        pressedFill: ThemeColors.googleBluePressed
        hoverFill: ThemeColors.googleBlue
        contentItem: RowLayout {
            spacing: 16
            // The mark dims with the words while the button waits.
            Rectangle {
                Layout.leftMargin: 10
                Layout.preferredWidth: 68
                Layout.preferredHeight: 68
                radius: 4
                color: googleButton.enabled ? "white" : "transparent"
                border.width: googleButton.enabled ? 0 : 1
                border.color: googleButton.ink
                Label {
                    anchors.centerIn: parent
                    text: "G"
                    font.pixelSize: 40
                    font.bold: true
                    color: googleButton.enabled ? ThemeColors.googleBlue : googleButton.ink
                }
            }
            Label {
                objectName: "googleButtonText"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.rightMargin: 6
                text: qsTr("Sign in with Google")
                font.pixelSize: 26
                font.weight: Font.Medium
                fontSizeMode: Text.Fit
                // Large text still, where the brand's blue under white reads at 3.7:1.
                minimumPixelSize: 24
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: googleButton.ink
            }
        }
    }

    Button {
        id: appleButton
        objectName: "appleButton"
        visible: Qt.platform.os === "ios"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        enabled: root.m.signInButtonEnabled
        implicitWidth: 382
        implicitHeight: 50
        onClicked: root.m.signInWithApple()
        background: Rectangle {
            radius: 12
            color: appleButton.down ? "#222222" : "black"
            FocusRing { shown: appleButton.visualFocus; controlRadius: 12 }
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8
                Label { anchors.verticalCenter: parent.verticalCenter; text: "\uF8FF"; color: "white"; font.pixelSize: 22 }
                Label { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Sign in with Apple"); color: "white"; font.bold: true; font.pixelSize: 19 }
            }
        }
    }

    Label {
        visible: Qt.platform.os === "ios"
        Layout.fillWidth: true
        Layout.topMargin: 2
        text: qsTr("Already use Velomira with Google sign-in? Use the Google button above — Sign in with Apple creates a separate account.")
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pointSize: ThemeColors.fontSmall
        color: ThemeColors.mutedText
    }

    // The status of the sign-in: a tick on green once the service accepted
    // it, a mark on red when it did not, a turning ring while it runs.
    Rectangle {
        id: statusNote
        objectName: "statusNote"
        readonly property string tone: root.m.statusTone
        readonly property color toneColor: tone === "success" ? ThemeColors.successText
                                         : tone === "failure" ? ThemeColors.error : pal.windowText
        visible: root.m.statusText !== ""
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(statusLabel.implicitHeight, statusMark.height) + 20
        radius: 12
        color: tone === "success" ? ThemeColors.successNote
             : tone === "failure" ? ThemeColors.errorNote : ThemeColors.accentNote
        border.width: tone === "success" || tone === "failure" ? 1 : 0
        border.color: tone === "success" ? ThemeColors.successNoteBorder : ThemeColors.errorNoteBorder
        Item {
            id: statusMark
            objectName: "statusMark"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            CalmBusyIndicator {
                anchors.fill: parent
                running: statusNote.visible && statusNote.tone === "working"
                visible: running
            }
            Canvas {
                id: statusSign
                objectName: "statusSign"
                anchors.fill: parent
                visible: statusNote.tone === "success" || statusNote.tone === "failure"
                readonly property color ink: statusNote.toneColor
                readonly property string tone: statusNote.tone
                onInkChanged: requestPaint()
                onToneChanged: requestPaint()
                onPaint: {
                    const c = getContext("2d")
                    c.reset()
                    c.fillStyle = ink
                    c.beginPath()
                    c.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI)
                    c.fill()
                    c.strokeStyle = pal.window
                    c.lineWidth = 2.5
                    c.lineCap = "round"
                    c.beginPath()
                    if (tone === "success") {
                        c.moveTo(width * 0.28, height * 0.52)
                        c.lineTo(width * 0.44, height * 0.68)
                        c.lineTo(width * 0.73, height * 0.36)
                    } else {
                        c.moveTo(width * 0.33, height * 0.33)
                        c.lineTo(width * 0.67, height * 0.67)
                        c.moveTo(width * 0.67, height * 0.33)
                        c.lineTo(width * 0.33, height * 0.67)
                    }
                    c.stroke()
                }
            }
        }
        Label {
            id: statusLabel
            objectName: "statusLabel"
            anchors.left: statusMark.right
            anchors.right: parent.right
            anchors.leftMargin: 10
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: root.m.statusText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: pal.windowText
        }
    }

    BrowserAddressNote {
        Layout.fillWidth: true
        address: root.m.browserAddress
    }

    footer: RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        SettingsButton {
            objectName: "cancelButton"
            visible: !root.m.okButtonEnabled
            text: qsTr("Cancel")
            onClicked: root.m.requestClose()
        }
        SettingsButton {
            objectName: "okButton"
            text: qsTr("OK")
            enabled: root.m.okButtonEnabled
            accent: root.m.okButtonEnabled
            onClicked: root.m.requestClose()
        }
    }
}

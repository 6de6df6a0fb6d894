import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

SettingsPaneFrame {
    id: root
    objectName: "accountPane"
    enabled: !root.m.userSwitchInProgress

    // The back-end the page hands it; none in a test that only lays the page out.
    property AccountPaneBackend m: null

    function linked(html) { return ThemeColors.links(html, ThemeColors.link) }

    component NoteLabel: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.RichText
        color: ThemeColors.mutedText
        onLinkActivated: function (link) { ExternalLinks.open(link) }
    }

    component ValueLabel: Label {
        property string value: ""
        text: value !== "" ? value : qsTr("Not Logged In")
        textFormat: Text.PlainText
        color: value !== "" ? ThemeColors.valueText : ThemeColors.faintText
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.topMargin: 20
        title: qsTr("Login Details")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                id: accountRow
                objectName: "accountRow"
                label: qsTr("Velomira account")
                readonly property real buttonsWidth: signInButton.implicitWidth
                                                     + (signOutButton.visible ? signOutButton.implicitWidth + 8 : 0)
                readonly property bool oneLine: width - buttonsWidth - 8 >= 220

                GridLayout {
                    id: accountGrid
                    columns: accountRow.oneLine ? 3 : 2
                    columnSpacing: 8
                    rowSpacing: 8

                    PrefComboBox {
                        id: profilePicker
                        objectName: "profilePicker"
                        Layout.columnSpan: accountRow.oneLine ? 1 : 2
                        Layout.preferredWidth: accountRow.oneLine ? Math.min(300, accountRow.width - accountRow.buttonsWidth - 8)
                                                                  : Math.min(360, accountRow.width)
                        model: root.m.availableProfiles
                        textRole: "email"
                        currentIndex: root.m.currentProfileIndex
                        enabled: root.m.profilePickerEnabled
                        onActivated: function (index) {
                            if (index !== root.m.currentProfileIndex)
                                root.m.selectProfile(index)
                        }
                    }
                    SettingsButton {
                        id: signInButton
                        objectName: "signInButton"
                        text: root.m.signInButtonText
                        onClicked: root.m.requestSignIn()
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: qsTr("Add another Velomira user account on this PC — useful for a shared trainer with multiple riders.")
                    }
                    SettingsButton {
                        id: signOutButton
                        objectName: "signOutButton"
                        text: qsTr("Sign Out")
                        visible: root.m.signOutVisible
                        onClicked: root.m.requestSignOut()
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        // Says what a sign-out removes from this computer, as the back-end knows it.
                        ToolTip.text: root.m.signOutNotice !== "" ? root.m.signOutNotice
                                                                  : qsTr("Sign out of your Velomira account.")
                    }
                }
            }
            SettingsRow {
                objectName: "pictureRow"
                label: qsTr("Picture")
                visible: root.m.userPictureDataUrl !== ""
                Image {
                    id: pictureImage
                    source: root.m.userPictureDataUrl
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 96
                    sourceSize.height: 96
                    Layout.preferredWidth: 72
                    Layout.preferredHeight: 72
                }
            }
            SettingsRow {
                id: emailRow
                objectName: "emailRow"
                label: qsTr("Email")
                ValueLabel {
                    objectName: "emailValue"
                    value: root.m.userEmail
                    Layout.maximumWidth: emailRow.width
                    elide: Text.ElideMiddle
                }
            }
            SettingsRow {
                id: nameRow
                objectName: "nameRow"
                label: qsTr("Name")
                last: true
                ValueLabel {
                    objectName: "nameValue"
                    value: root.m.userName
                    Layout.maximumWidth: nameRow.width
                    elide: Text.ElideRight
                }
            }
            NoteLabel {
                Layout.topMargin: 10
                Layout.bottomMargin: 2
                text: root.linked(qsTr("To update your personal details go to your <a href=\"%1\">Account</a>.")
                                  .arg(VelomiraWebsite.link("/ManageAccount")))
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: Qt.PointingHandCursor
                }
            }
            NoteLabel {
                objectName: "deleteAccountNote"
                Layout.topMargin: 6
                Layout.bottomMargin: 2
                visible: root.m.isLoggedIn
                text: root.linked(qsTr("You can <a href=\"%1\">delete your account</a> on the website.")
                                  .arg(VelomiraWebsite.link("/deleteaccount")))
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.bottomMargin: 9
        title: qsTr("Activity Sharing")
        content: ColumnLayout {
            spacing: 0
            NoteLabel {
                Layout.topMargin: 4
                Layout.bottomMargin: 6
                text: root.linked(qsTr("With activity sharing on, other riders can race your rides and you can race theirs.<p>You can hide or show each of your rides at <a href=\"https://www.velomira.com/user_rides\">https://www.velomira.com/user_rides</a>.")
                                  .split("https://www.velomira.com").join(VelomiraWebsite.url))
            }
            SettingsRow {
                label: qsTr("Enable Activity Sharing  ⓘ")
                tip: qsTr("Shares your real-time position with other Velomira riders on the same course, so you appear on their mini-map and in their live competitor list.")
                last: true
                SettingsSwitch {
                    objectName: "sharingSwitch"
                    checked: root.m.activitySharingEnabled
                    enabled: root.m.isLoggedIn
                    onClicked: root.m.setActivitySharing(checked)
                }
            }
        }
    }
}

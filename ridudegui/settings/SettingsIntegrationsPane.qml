import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

SettingsPaneFrame {
    id: root
    objectName: "integrationsPane"

    // The back-end the page hands it; none in a test that only lays the page out.
    property IntegrationsPaneBackend m: null

    // The address a connection waits at in the browser; empty when none waits.
    function waitingAddress(key) {
        const address = root.m[key]
        return address ? String(address) : ""
    }
    readonly property bool narrow: width < 540
    // The connections live in the rider's profile: without one there is nothing to connect to.
    readonly property bool signedIn: m.signedIn !== false

    component RichLabel: Label {
        Layout.fillWidth: true
        // Rich text reports the height of its first, narrow layout; the laid-out text is what counts.
        Layout.preferredHeight: contentHeight
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        color: root.pal.windowText
        onLinkActivated: function (link) { ExternalLinks.open(link) }
    }

    // One partner that is connected through the browser: its status beside
    // (or, when narrow, above) its connect or disconnect button.
    component PartnerCard: SettingsGroupBox {
        id: card
        property string statusHtml: ""
        property string waitingAddress: ""
        property bool connected: false
        property string connectText: ""
        property color brand: ThemeColors.stravaOrange
        property int buttonHeight: 48
        signal connectClicked()
        signal disconnectClicked()

        Layout.fillWidth: true
        content: GridLayout {
            id: cardGrid
            columns: root.narrow ? 1 : 2
            columnSpacing: 12
            rowSpacing: 12
            RichLabel {
                objectName: "partnerStatus"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 240
                text: ThemeColors.links(ThemeColors.readableSpans(card.statusHtml), ThemeColors.link)
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 4
                BrandButton {
                    objectName: "connectButton"
                    visible: !card.connected
                    enabled: root.signedIn
                    padding: 0
                    implicitWidth: 237
                    implicitHeight: card.buttonHeight
                    text: card.connectText
                    // The partner's colour, deepened where white does not read on it.
                    fill: ThemeColors.fillUnderText(card.brand)
                    onClicked: card.connectClicked()
                }
                SettingsButton {
                    objectName: "disconnectButton"
                    visible: card.connected
                    implicitWidth: 237
                    text: qsTr("Disconnect")
                    onClicked: card.disconnectClicked()
                }
            }
            BrowserAddressNote {
                Layout.columnSpan: cardGrid.columns
                Layout.fillWidth: true
                address: card.waitingAddress
            }
        }
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: 16
        Layout.bottomMargin: -8
        wrapMode: Text.WordWrap
        color: ThemeColors.mutedText
        text: qsTr("Connect a partner app and Velomira will upload your rides to it automatically.")
    }

    Label {
        objectName: "signedOutNotice"
        Layout.fillWidth: true
        visible: !root.signedIn
        wrapMode: Text.WordWrap
        color: root.pal.windowText
        font.weight: Font.DemiBold
        text: qsTr("Sign in first (Settings → Account): the connections are kept in your Velomira profile, so nothing can be connected while no one is signed in.")
    }

    PartnerCard {
        objectName: "stravaCard"
        title: qsTr("Strava")
        statusHtml: root.m.stravaStatusHtml
        waitingAddress: root.waitingAddress("stravaWaitingAddress")
        connected: root.m.stravaConnected
        connectText: qsTr("Connect with Strava")
        brand: ThemeColors.stravaOrange
        buttonHeight: 48
        onConnectClicked: root.m.connectStrava()
        onDisconnectClicked: root.m.disconnectStrava()
    }

    PartnerCard {
        objectName: "trainingPeaksCard"
        title: qsTr("TrainingPeaks")
        statusHtml: root.m.trainingPeaksStatusHtml
        waitingAddress: root.waitingAddress("trainingPeaksWaitingAddress")
        connected: root.m.trainingPeaksConnected
        connectText: qsTr("Connect with TrainingPeaks")
        brand: ThemeColors.trainingPeaksBlue
        buttonHeight: 58
        onConnectClicked: root.m.connectTrainingPeaks()
        onDisconnectClicked: root.m.disconnectTrainingPeaks()
    }

    SettingsGroupBox {
        objectName: "intervalsCard"
        Layout.fillWidth: true
        Layout.bottomMargin: 9
        title: qsTr("Intervals.icu")
        content: ColumnLayout {
            spacing: 8
            RichLabel {
                text: ThemeColors.links(qsTr("Paste your Intervals.icu API key below to automatically upload activities to <a href=\"https://intervals.icu\">intervals.icu</a>. Generate a key at your profile page → Developer Settings → API Key."), ThemeColors.link)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    text: qsTr("API Key:")
                    color: root.pal.windowText
                }
                TextField {
                    id: apiKeyField
                    objectName: "apiKeyField"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 420
                    implicitHeight: 36
                    leftPadding: 12
                    enabled: root.signedIn
                    echoMode: TextInput.Password
                    placeholderText: qsTr("Paste API key here...")
                    placeholderTextColor: ThemeColors.mutedText
                    color: root.pal.windowText
                    text: root.m.intervalsIcuApiKey
                    onTextEdited: root.m.intervalsIcuApiKey = text
                    background: Rectangle {
                        radius: 10
                        color: ThemeColors.textArea
                        border.width: apiKeyField.activeFocus ? 1 : 0
                        border.color: root.pal.highlight
                        FocusRing {
                            shown: apiKeyField.activeFocus && (apiKeyField.focusReason === Qt.TabFocusReason || apiKeyField.focusReason === Qt.BacktabFocusReason)
                            controlRadius: 10
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SettingsButton {
                    objectName: "saveKeyButton"
                    text: qsTr("Save")
                    enabled: root.signedIn
                    onClicked: root.m.saveIntervalsIcuApiKey()
                }
                SettingsButton {
                    objectName: "testKeyButton"
                    text: qsTr("Test Connection")
                    enabled: root.m.intervalsIcuConnected && !root.m.intervalsIcuTestInFlight
                    onClicked: root.m.testIntervalsIcuConnection()
                }
                SettingsButton {
                    objectName: "disconnectKeyButton"
                    text: qsTr("Disconnect")
                    enabled: root.m.intervalsIcuConnected
                    onClicked: root.m.disconnectIntervalsIcu()
                }
                Item { Layout.fillWidth: true }
            }
            RichLabel {
                objectName: "intervalsStatus"
                visible: text !== ""
                text: ThemeColors.links(ThemeColors.readableSpans(root.m.intervalsIcuStatusHtml), ThemeColors.link)
            }
        }
    }
}

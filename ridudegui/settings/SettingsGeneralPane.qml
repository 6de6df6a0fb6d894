import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

SettingsPaneFrame {
    id: root
    objectName: "generalPane"

    // The back-end the page hands it; none in a test that only lays the page out.
    property GeneralPaneBackend m: null

    Connections {
        target: root.m
        function onUploadFinished(success, summary) {
            if (success)
                issueDescription.text = ""
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.topMargin: 20
        title: qsTr("Application")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Unit System")
                tip: qsTr("Sets measurement units throughout the app: Metric (km, kg, °C) or Imperial (miles, lbs, °F).")
                SettingsSegmented {
                    id: unitCombo
                    objectName: "unitCombo"
                    options: [qsTr("Metric"), qsTr("Imperial")]
                    currentIndex: root.m.unitSystem === "Imperial" ? 1 : 0
                    onActivated: function (index) { root.m.unitSystem = index === 1 ? "Imperial" : "Metric" }
                }
            }
            SettingsRow {
                label: qsTr("Theme")
                tip: qsTr("Application color theme.")
                PrefComboBox {
                    id: themeCombo
                    objectName: "themeCombo"
                    Layout.preferredWidth: 300
                    model: root.m.availableThemes
                    textRole: "displayName"
                    valueRole: "id"
                    currentIndex: count > 0 ? indexOfValue(root.m.currentThemeId) : -1
                    onActivated: root.m.currentThemeId = currentValue
                }
            }
            SettingsRow {
                label: qsTr("Language")
                tip: qsTr("UI language. Changing the language takes effect on the next launch of Velomira.")
                PrefComboBox {
                    id: langCombo
                    objectName: "langCombo"
                    Layout.preferredWidth: 300
                    model: root.m.availableLanguages
                    textRole: "displayName"
                    valueRole: "code"
                    currentIndex: count > 0 ? indexOfValue(root.m.currentLanguageCode) : -1
                    onActivated: root.m.currentLanguageCode = currentValue
                }
            }
            SettingsRow {
                label: qsTr("Start screen")
                tip: qsTr("The screen Velomira opens on: Home (your rides, challenges and news), Rides (the ride catalogue), Challenges or Training Plans (your plan, plans and workouts). Takes effect on the next launch.")
                PrefComboBox {
                    id: startScreenCombo
                    objectName: "startScreenCombo"
                    readonly property var keys: ["home", "rides", "challenges", "training"]
                    Layout.preferredWidth: 300
                    model: [qsTr("Home"), qsTr("Rides"), qsTr("Challenges"), qsTr("Training Plans")]
                    currentIndex: Math.max(0, keys.indexOf(root.m.startScreen))
                    onActivated: function (index) { root.m.startScreen = keys[index] }
                }
            }
            SettingsRow {
                label: qsTr("Setup Wizard")
                tip: qsTr("Re-open the first-run setup wizard so you can walk through rider profile, sensors, and network/video quality again.")
                last: true
                SettingsButton {
                    text: qsTr("Re-run Setup Wizard…")
                    onClicked: root.m.rerunSetupWizard()
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        title: qsTr("Ride File Save Location")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("File format")
                tip: qsTr("Which file(s) to save for each ride. FIT is the modern standard used for all uploads (Strava, TrainingPeaks, Intervals.icu, Velomira). Add TCX only if another tool you use needs it.")
                SettingsSegmented {
                    id: fileFormatCombo
                    objectName: "fileFormatCombo"
                    options: [qsTr("FIT only"), qsTr("FIT and TCX")]
                    currentIndex: root.m.saveTcxAlongsideFit ? 1 : 0
                    onActivated: function (index) { root.m.saveTcxAlongsideFit = index === 1 }
                }
            }
            SettingsRow {
                objectName: "saveFolderRow"
                label: qsTr("Save folder")
                description: root.m.tcxFolder
                last: true
                SettingsButton {
                    text: qsTr("Change Folder")
                    onClicked: root.m.pickTcxFolder()
                }
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.bottomMargin: 9
        title: qsTr("Diagnostics")
        content: ColumnLayout {
            spacing: 10
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                wrapMode: Text.WordWrap
                color: root.pal.windowText
                text: qsTr("Send your log files (this session and earlier ones) to Velomira support.")
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: root.muted
                text: qsTr("Describe the problem (optional) — what went wrong, and roughly when:")
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                clip: true
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                TextArea {
                    id: issueDescription
                    objectName: "issueDescription"
                    placeholderText: qsTr("e.g. My heart rate stopped recording about 10 minutes into the ride. Sensors are an ANT+ HRM and a smart trainer.")
                    placeholderTextColor: ThemeColors.mutedText
                    wrapMode: TextArea.Wrap
                    inputMethodHints: Qt.ImhMultiLine
                    enabled: !root.m.uploadInProgress
                    // A note needs no tab characters: Tab moves on, as from every other box.
                    Keys.onTabPressed: (event) => {
                        nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        event.accepted = true
                    }
                    Keys.onBacktabPressed: (event) => {
                        nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        event.accepted = true
                    }
                    color: root.pal.windowText
                    background: Rectangle {
                        radius: 10
                        color: ThemeColors.textArea
                        border.width: issueDescription.activeFocus ? 1 : 0
                        border.color: root.pal.highlight
                        // Inside the box's edge: the box's view clips what lies outside it.
                        FocusRing {
                            gap: -3
                            shown: issueDescription.activeFocus && (issueDescription.focusReason === Qt.TabFocusReason || issueDescription.focusReason === Qt.BacktabFocusReason)
                            controlRadius: 10
                        }
                    }
                }
            }
            RowLayout {
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                spacing: 8
                SettingsButton {
                    objectName: "uploadLogsButton"
                    text: qsTr("Upload Logs to Support…")
                    enabled: !root.m.uploadInProgress
                    onClicked: root.m.uploadLogs(issueDescription.text)
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: qsTr("Sends your logs, and your note if you wrote one, straight to Velomira support. No email needed.")
                }
                SettingsButton {
                    objectName: "saveLogsButton"
                    text: qsTr("Save Logs to File…")
                    enabled: !root.m.uploadInProgress
                    onClicked: root.m.saveLogsToFile(issueDescription.text)
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: qsTr("Can't upload (network blocked or offline)? Save velomira.log and the other diagnostics into a single .zip on your Desktop, then email it to")
                                  + " " + root.m.supportEmail + "."
                }
            }
            TextEdit {
                objectName: "uploadStatus"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.m.uploadStatusText
                readOnly: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                color: root.pal.windowText
                selectionColor: root.pal.highlight
                selectedTextColor: root.pal.highlightedText
            }
        }
    }
}

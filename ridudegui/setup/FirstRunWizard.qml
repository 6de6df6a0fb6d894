import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import velomira
import "PixelShares.js" as PixelShares

// The six-page first-run wizard: header with step line, progress and title,
// the current page, and the footer that moves between the pages.
DialogSheet {
    id: root

    property int currentPage: 0
    readonly property int pageCount: 6
    readonly property var pageTitles: [
        qsTr("Welcome to Velomira"),
        qsTr("Your Riding Profile"),
        qsTr("Sensors"),
        qsTr("Network & Video Quality"),
        qsTr("Ride Screen Preferences"),
        qsTr("All set!")
    ]
    readonly property var pageSubtitles: [
        qsTr("Let's get you set up for your first ride. This takes about 2-3 minutes."),
        qsTr("These figures feed the ride physics engine — they affect simulated speed and effort on climbs."),
        qsTr("Pair your smart trainer or power meter, plus any heart rate, cadence or speed sensors. You can also do this later."),
        qsTr("We'll pick the fastest Velomira download region and recommend the best video quality your hardware can handle."),
        qsTr("How the in-ride screen looks while you pedal. All of these are changeable later from Settings → Ride Experience."),
        qsTr("Setup complete!")
    ]
    // The wizard's back-end, from its host.
    required property FirstRunWizardBackend wizard
    readonly property FirstRunWizardBackend m: wizard
    readonly property bool compact: height > 0 && height < 520


    function next() {
        if (currentPage === pageCount - 1) {
            root.m.finishWizard()
            return
        }
        if (currentPage === 1)
            root.m.persistRiderProfile()
        else if (currentPage === 4)
            root.m.persistRideDisplay()
        currentPage = currentPage + 1
    }

    function back() {
        if (currentPage > 0)
            currentPage = currentPage - 1
    }

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    pad: compact ? 16 : 32
    topPadding: compact ? 14 : 28
    bottomPadding: compact ? 10 : 22
    footerSidePadding: 0
    headerGap: compact ? 10 : 20
    footerGap: 8
    bodySpacing: 0
    // Each page starts at its top.
    onCurrentPageChanged: scrollView.ScrollBar.vertical.position = 0

    implicitWidth: 720
    implicitHeight: 700

    Keys.onEscapePressed: root.m.cancelWizard()

    // The wizard's side buttons: the shared quiet button in the dialog's measures.
    component WizardButton: SoftButton { quiet: true; implicitHeight: 42; leftPadding: 18; rightPadding: 18; radius: 12 }

    component HelpText: Label {
        Layout.fillWidth: true
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        color: ThemeColors.bodyText
        lineHeight: 1.15
    }

    component SwitchRow: Item {
        id: row
        property string text: ""
        property string tip: ""
        property bool checked: false
        property bool last: false
        signal toggled(bool checked)

        Layout.fillWidth: true
        implicitHeight: Math.max(52, rowLabel.implicitHeight + 24)

        HoverHandler { id: rowHover }
        ToolTip.visible: rowHover.hovered && row.tip !== ""
        ToolTip.delay: 500
        ToolTip.text: row.tip

        Label {
            id: rowLabel
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.right: rowSwitch.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: pal.windowText
        }
        SettingsSwitch {
            id: rowSwitch
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            checked: row.checked
            Accessible.name: row.text
            onToggled: row.toggled(checked)
        }
        Rectangle {
            visible: !row.last
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: ThemeColors.hairline
        }
    }

    component ResultCard: Rectangle {
        id: card
        property string html: ""
        Layout.fillWidth: true
        visible: html !== ""
        implicitHeight: cardText.implicitHeight + 28
        radius: 14
        color: ThemeColors.surface
        Label {
            id: cardText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 14
            text: card.html
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            color: pal.windowText
        }
    }

    // One page shows at a time, as wide as the sheet's body, which scrolls it
    // when it is taller than the sheet.
    component WizardPage: ColumnLayout {
        property int page: 0
        visible: root.currentPage === page
        width: parent ? parent.width : 0
        spacing: 14
    }

    // Tenths of the unit, so the integer box shows one decimal.
    component WeightBox: CalmSpinBox {
        id: box
        property real weight: 0
        property real minimum: 0
        property real maximum: 0
        signal weightModified(real weight)
        from: Math.round(minimum * 10)
        to: Math.round(maximum * 10)
        stepSize: 5
        value: Math.round(weight * 10)
        editable: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        textFromValue: function(value, locale) { return (value / 10).toFixed(1) + root.m.weightSuffix }
        stepsPerUnit: 10
        onValueModified: weightModified(value / 10)
        // A new unit: the range moves first, then the value in the new unit.
        Connections {
            target: root.m
            function onUnitSystemChanged() {
                Qt.callLater(function() { box.value = Math.round(box.weight * 10) })
            }
        }
    }

    header: ColumnLayout {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        spacing: 6

        Label {
            objectName: "wizardStep"
            Layout.fillWidth: true
            text: qsTr("Step %1 of %2").arg(root.currentPage + 1).arg(root.pageCount)
            color: ThemeColors.mutedText
            font.pointSize: ThemeColors.fontCaption
        }
        // Rows a Repeater makes stand in a positioner, never straight in a layout:
        // this Qt's layouts keep a dropped row until their next polish, and a new
        // width before it arranges the row after it has gone. The steps share the width.
        // It takes its layout's width itself: a layout passes over an item
        // without height, and rows as wide as their positioner give it none before.
        Row {
            objectName: "wizardSteps"
            Layout.fillWidth: true
            width: parent ? parent.width : 0
            Layout.bottomMargin: root.compact ? 6 : 14
            spacing: 6
            function cellWidth(i) { return PixelShares.cellWidth(width, root.pageCount, spacing, i) }
            Repeater {
                model: root.pageCount
                Rectangle {
                    required property int index
                    readonly property var steps: parent
                    width: steps ? steps.cellWidth(index) : 0
                    implicitHeight: 4
                    radius: 2
                    color: index <= root.currentPage ? pal.highlight : ThemeColors.surface3
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.pageTitles[root.currentPage]
            textFormat: Text.PlainText
            font.bold: true
            font.pointSize: (root.compact  ? ThemeColors.fontTitle : ThemeColors.fontDisplayLarge)
            color: pal.windowText
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            text: root.pageSubtitles[root.currentPage]
            textFormat: Text.PlainText
            color: ThemeColors.mutedText
            font.pointSize: ThemeColors.fontBodyLarge
            wrapMode: Text.WordWrap
        }
    }

    // The pages are placed by their own width rather than by the body's layout,
    // so that a page's wrapped texts know their width before the body measures it.
    Item {
        Layout.fillWidth: true
        // A very narrow sheet squeezes its parts rather than let them spill out.
        Layout.minimumWidth: 0
        implicitHeight: visibleChildren.length > 0 ? visibleChildren[0].implicitHeight : 0

        // Welcome
        WizardPage {
            page: 0
            spacing: 10
            HelpText {
                text: qsTr("<p>We'll walk through:</p><ul><li><b>Rider profile</b> — units (metric/imperial), weight, bike weight (used for the ride physics simulation)</li><li><b>Sensors</b> — heart rate, power, cadence, and smart trainer if you have them</li><li><b>Network &amp; video quality</b> — pick the best download region and HD/4K based on your machine</li><li><b>Ride screen preferences</b> — layout, map, and in-ride display options</li></ul><p>Everything you set here can be changed later from <b>Settings</b>.</p><p>Click <b>Next</b> when you're ready.</p>")
            }
        }

        // Rider Profile
        WizardPage {
            page: 1
            Label {
                Layout.fillWidth: true
                text: qsTr("Roughly accurate is fine; you can refine later.")
                wrapMode: Text.WordWrap
                color: ThemeColors.bodyText
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: profileGrid.implicitHeight + 36
                radius: 16
                color: ThemeColors.surface
                GridLayout {
                    id: profileGrid
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    anchors.verticalCenter: parent.verticalCenter
                    columns: 2
                    columnSpacing: 16
                    rowSpacing: 12

                    Label {
                        text: qsTr("Units")
                        color: ThemeColors.mutedText
                        Layout.preferredWidth: 150
                    }
                    SettingsSegmented {
                        id: unitsCombo
                        objectName: "unitsCombo"
                        options: [qsTr("Metric (kg)"), qsTr("Imperial (lbs)")]
                        currentIndex: root.m.unitSystem === "Imperial" ? 1 : 0
                        onActivated: index => root.m.unitSystem = (index === 1 ? "Imperial" : "Metric")
                    }
                    Label {
                        text: qsTr("Rider weight")
                        color: ThemeColors.mutedText
                    }
                    WeightBox {
                        id: riderWeightSb
                        objectName: "riderWeightSb"
                        Layout.fillWidth: true
                        weight: root.m.riderWeight
                        minimum: root.m.riderWeightMin
                        maximum: root.m.riderWeightMax
                        onWeightModified: w => root.m.riderWeight = w
                    }
                    Label {
                        text: qsTr("Road bike weight")
                        color: ThemeColors.mutedText
                    }
                    WeightBox {
                        id: bikeWeightSb
                        objectName: "bikeWeightSb"
                        Layout.fillWidth: true
                        weight: root.m.bikeWeight
                        minimum: root.m.bikeWeightMin
                        maximum: root.m.bikeWeightMax
                        onWeightModified: w => root.m.bikeWeight = w
                    }
                }
            }
        }

        // Sensors
        WizardPage {
            page: 2
            HelpText {
                text: qsTr("<p>The pairing dialog scans Bluetooth (BLE) and ANT+ (if a USB stick is plugged in) and saves your sensors as a named configuration.</p><p>You'll need a trainer or power meter set up before your first ride.</p>")
            }
            WizardButton {
                text: qsTr("Configure Sensors…")
                Layout.alignment: Qt.AlignLeft
                onClicked: root.m.requestConfigureSensors()
            }
            ResultCard {
                objectName: "sensorResult"
                html: root.m.sensorSummaryHtml
            }
        }

        // Network & Video
        WizardPage {
            page: 3
            HelpText {
                text: qsTr("<p>The test checks two things:</p><ul><li><b>Download speed</b> from each region (North America, Europe). The faster one becomes your default.</li><li><b>Video decoding</b>: how many frames per second your computer can decode. 100+ fps gets 4K UHD, 50–100 fps gets 1080 HD, below 50 fps gets 720 HD.</li></ul><p>It takes about 30 seconds. If you skip it, Velomira uses 1080 HD and your account's region.</p>")
            }
            WizardButton {
                text: qsTr("Run Test…")
                Layout.alignment: Qt.AlignLeft
                onClicked: root.m.requestRunNetworkTest()
            }
            ResultCard {
                objectName: "networkResult"
                html: root.m.networkSummaryHtml
            }
        }

        // Ride Display
        WizardPage {
            page: 4
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: rideRows.implicitHeight
                radius: 16
                color: ThemeColors.surface
                ColumnLayout {
                    id: rideRows
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0
                    SwitchRow {
                        text: qsTr("Dock the metrics and profile below the video")
                        tip: qsTr("On: the metrics and elevation profile sit below the video, which shrinks to make room. Off: they float over the video.")
                        checked: root.m.controlsBelowVideo
                        onToggled: on => root.m.controlsBelowVideo = on
                    }
                    SwitchRow {
                        text: qsTr("Show Points of Interest during rides")
                        tip: qsTr("Pop-up informational markers at notable locations along the route (peak summits, town entries, etc.).")
                        checked: root.m.poiEnabled
                        onToggled: on => root.m.poiEnabled = on
                    }
                    SwitchRow {
                        text: qsTr("Color power values by training zone")
                        tip: qsTr("Numeric power display is tinted to match your power zone (blue/green/yellow/orange/red/purple) so you can read your intensity at a glance.")
                        checked: root.m.powerZoneEnabled
                        onToggled: on => root.m.powerZoneEnabled = on
                    }
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: 56
                        Label {
                            anchors.left: parent.left
                            anchors.leftMargin: 18
                            anchors.right: mapChoice.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("In-ride map:")
                            elide: Text.ElideRight
                            color: pal.windowText
                        }
                        SettingsSegmented {
                            id: mapChoice
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            controlWidth: 280
                            options: root.m.mapModeOptions
                            currentIndex: root.m.mapModeIndex
                            onActivated: index => root.m.mapModeIndex = index
                        }
                    }
                }
            }
        }

        // Done
        WizardPage {
            page: 5
            HelpText {
                text: qsTr("<p>Click <b>Finish</b>, then pick a ride from <b>Rides</b> to get started. Your settings apply straight away.</p>")
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: shortcutsText.implicitHeight + 32
                radius: 16
                color: ThemeColors.surface
                Label {
                    id: shortcutsText
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 16
                    textFormat: Text.RichText
                    wrapMode: Text.WordWrap
                    color: pal.windowText
                    text: qsTr("<h3 style=\"margin-bottom:0;\">Handy keyboard shortcuts during a ride</h3>"
                               + "<table cellpadding=\"4\">"
                               + "<tr><td><b>F</b></td><td>Toggle fullscreen</td>"
                               + "    <td style=\"padding-left:24px;\"><b>SPACE</b></td><td>Mark lap</td></tr>"
                               + "<tr><td><b>M</b></td><td>Toggle map on/off</td>"
                               + "    <td style=\"padding-left:24px;\"><b>L</b></td><td>Toggle lap display</td></tr>"
                               + "<tr><td><b>P</b></td><td>Toggle profile views</td>"
                               + "    <td style=\"padding-left:24px;\"><b>S</b></td><td>Take a screenshot</td></tr>"
                               + "<tr><td><b>V</b></td><td>Toggle metrics views</td>"
                               + "    <td style=\"padding-left:24px;\"><b>ESC</b></td><td>End ride</td></tr>"
                               + "<tr><td><b>UP / DOWN</b></td><td>Adjust target power (ERG)</td>"
                               + "    <td style=\"padding-left:24px;\"><b>E</b></td><td>Toggle ERG mode</td></tr>"
                               + "</table>"
                               + "<p><i>Press <b>H</b> during a ride to see every shortcut.</i></p>")
                }
            }
            HelpText {
                text: qsTr("<p>Need to change something? Open <b>Settings</b> any time from the gear at the bottom of the left bar. To re-run this wizard, go to <b>Settings → General → Re-run Setup Wizard</b>.</p>")
            }
        }
    }

    footer: [
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: ThemeColors.hairline
        },
        RowLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.topMargin: root.compact ? 10 : 18
            Layout.leftMargin: root.pad - 8
            Layout.rightMargin: root.pad
            spacing: 10

            Button {
                id: cancelButton
                objectName: "wizardCancel"
                text: qsTr("Cancel")
                flat: true
                hoverEnabled: true
                font.weight: Font.Normal
                onClicked: root.m.cancelWizard()
                background: Rectangle {
                    radius: 10
                    color: cancelButton.hovered ? ThemeColors.surface2 : "transparent"
                    FocusRing { shown: cancelButton.visualFocus; controlRadius: 10 }
                }
                contentItem: Label {
                    text: cancelButton.text
                    font: cancelButton.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: cancelButton.hovered ? pal.windowText : ThemeColors.mutedText
                }
            }
            Item { Layout.fillWidth: true }
            WizardButton {
                objectName: "wizardBack"
                text: qsTr("Back")
                visible: root.currentPage > 0
                onClicked: root.back()
            }
            Button {
                id: nextButton
                objectName: "wizardNext"
                text: root.currentPage === root.pageCount - 1 ? qsTr("Finish") : qsTr("Next")
                implicitHeight: 42
                leftPadding: 28
                rightPadding: 28
                font.weight: Font.DemiBold
                hoverEnabled: true
                // Preferred, not a minimum: on a very narrow sheet the footer shrinks rather than spill out.
                implicitWidth: Math.max(120, implicitContentWidth + leftPadding + rightPadding)
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
                onClicked: root.next()
                background: Rectangle {
                    radius: 12
                    color: nextButton.pressed ? ThemeColors.accentPressed
                         : nextButton.hovered ? ThemeColors.accentHover : pal.highlight
                    // The dark text colour as a line on the accent does not read;
                    // the module's ring outside the button does.
                    FocusRing { shown: nextButton.visualFocus; controlRadius: 12 }
                }
                contentItem: Label {
                    text: nextButton.text
                    font: nextButton.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: pal.highlightedText
                }
            }
        }
    ]
}

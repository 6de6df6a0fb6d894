import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

DialogSheet {
    id: root

    // The box's texts and buttons, and where its answer goes; from its host.
    required property MessageBoxModel msgbox
    readonly property MessageBoxModel m: msgbox
    readonly property int iconSize: 40
    readonly property int gap: 16
    readonly property int dlgWidth: 460
    readonly property bool discShown: m !== null && m.iconType > 0
    readonly property int textWidth: dlgWidth - pad - (discShown ? iconSize + gap : 0) - pad
    readonly property bool inShell: parent !== null && parent.objectName === "overlayContent"
    readonly property bool headingShown: inShell && m !== null && m.title.length > 0
    readonly property color mutedText: ThemeColors.mutedText
    // The severity's mark and the wash of its disc: a warning's amber, a
    // failure's red, a question's or a notice's information colour, else the
    // accent; each mark reads on its own wash.
    readonly property int severity: m === null ? 0 : m.iconType
    readonly property color severityWash: severity === 2 ? ThemeColors.warningWash
                                        : severity === 3 ? ThemeColors.errorWash
                                        : severity === 1 || severity === 4 ? ThemeColors.informationWash
                                        : ThemeColors.accentSoft
    readonly property color severityMark: severity === 2 ? ThemeColors.warningText
                                        : severity === 3 ? ThemeColors.errorText
                                        : severity === 1 || severity === 4 ? ThemeColors.readable(ThemeColors.information)
                                        : ThemeColors.accentText
    property Item defaultButton: null

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    focus: true
    bodySpacing: 14
    footerGap: 24

    implicitWidth: Math.max(dlgWidth, buttonRow.implicitWidth + 2 * pad)

    onActiveFocusChanged: {
        if (activeFocus && defaultButton)
            defaultButton.forceActiveFocus()
    }

    Keys.onEscapePressed: (event) => {
        if (m) {
            m.clicked(-1)
        } else if (inShell) {
            // The card is not the window: the overlay host closes it.
            event.accepted = false
        } else if (Window.window) {
            Window.window.close()
        }
    }

    function activateLink(link) {
        if (link.startsWith("velomira:") && m)
            m.clicked(-1)
        ExternalLinks.open(link)
    }

    Label {
        id: titleText
        objectName: "dialogTitle"
        visible: root.headingShown
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.m ? root.m.title : ""
        color: pal.windowText
        font.weight: Font.DemiBold
        font.pointSize: ThemeColors.fontHeadline
    }

    RowLayout {
        spacing: root.gap

        Rectangle {
            id: iconDisc
            visible: root.discShown
            Layout.alignment: Qt.AlignTop
            implicitWidth: root.iconSize
            implicitHeight: root.iconSize
            radius: width * 0.5
            color: root.severityWash

            Label {
                anchors.centerIn: parent
                readonly property int type: root.m ? root.m.iconType : 0
                text: type === 2 ? "!" : type === 3 ? "\u00d7" : type === 4 ? "?" : "i"
                color: root.severityMark
                font.weight: Font.Bold
                font.pointSize: type === 3 ? 20 : 16
            }
        }

        Column {
            id: textCol
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: root.textWidth
            spacing: 8

            Label {
                id: mainText
                width: parent.width
                color: pal.windowText
                wrapMode: Text.Wrap
                lineHeight: 1.1
                textFormat: root.m && root.m.richText ? Text.RichText : Text.PlainText
                text: !root.m ? "" : root.m.richText ? ThemeColors.links(root.m.text, ThemeColors.link) : root.m.text
                onLinkActivated: (link) => root.activateLink(link)

                HoverHandler {
                    cursorShape: mainText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }

            Label {
                id: infoText
                width: parent.width
                visible: text !== ""
                color: root.mutedText
                wrapMode: Text.Wrap
                textFormat: root.m && root.m.richText ? Text.RichText : Text.PlainText
                text: !root.m ? "" : root.m.richText ? ThemeColors.links(root.m.informativeText, ThemeColors.link)
                                                     : root.m.informativeText
            }
        }
    }

    footer: Row {
        id: buttonRow
        Layout.alignment: Qt.AlignRight
        spacing: 8

        Repeater {
            model: root.m ? root.m.buttons : []

            SettingsButton {
                required property var modelData
                text: modelData.text
                implicitHeight: 38
                leftPadding: 18
                rightPadding: 18
                accent: activeFocus
                onClicked: {
                    if (root.m)
                        root.m.clicked(modelData.value)
                }
                Component.onCompleted: {
                    if (modelData.isDefault === true) {
                        root.defaultButton = this
                        forceActiveFocus()
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// One news post read inside the application, over the Home page. The body
// comes from the back-end already through its allow-list.
Item {
    id: view
    property var backend: null
    readonly property var article: backend && backend.article ? backend.article : ({})

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }
    palette.window: pal.window
    palette.windowText: pal.windowText
    palette.base: pal.base
    palette.text: pal.text
    palette.button: pal.button
    palette.buttonText: pal.buttonText
    palette.highlight: pal.highlight
    palette.highlightedText: pal.highlightedText
    palette.mid: pal.mid

    Rectangle {
        anchors.fill: parent
        color: pal.window
    }
    readonly property color mutedText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.62)

    Keys.onEscapePressed: if (backend) backend.closeArticle()

    Rectangle {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52
        color: pal.window
        z: 1
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 32
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2039  " + qsTr("Back to Home")
            color: pal.highlight
            font.underline: backArea.containsMouse
            font.pointSize: Qt.application.font.pointSize + 0.5
            MouseArea {
                id: backArea
                anchors.fill: parent
                anchors.margins: -8
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: view.backend.closeArticle()
            }
        }
    }

    Flickable {
        id: scroll
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(32, (scroll.width - width) / 2)
            y: 16
            width: Math.min(scroll.width - 64, 820)
            spacing: 14

            CalmBusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: visible
                visible: !!(view.backend && view.backend.articleLoading)
            }
            Label {
                visible: !!(view.backend && view.backend.articleFailed)
                text: qsTr("This post couldn't be loaded.")
                color: view.mutedText
            }
            SettingsButton {
                objectName: "articleRetry"
                visible: !!(view.backend && view.backend.articleFailed)
                text: qsTr("Try again")
                onClicked: view.backend.retryArticle()
            }
            Label {
                visible: !!view.article.label
                text: (view.article.label || "") + (view.article.dateText ? "  \u00b7  " + view.article.dateText : "")
                textFormat: Text.PlainText
                color: /^#[0-9a-fA-F]{3,8}$/.test(String(view.article.labelColor || "")) ? view.article.labelColor
                                                                                         : view.mutedText
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                text: view.article.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 30
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: view.article.summary || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: view.mutedText
                font.pointSize: Qt.application.font.pointSize + 2
            }
            HomeImage {
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? width * 0.45 : 0
                visible: !!view.article.imageUrl
                source: view.article.imageUrl || ""
                cornerRadius: 12
            }
            Text {
                Layout.fillWidth: true
                text: view.article.bodyHtml || ""
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                color: pal.windowText
                linkColor: pal.highlight
                font.pointSize: Qt.application.font.pointSize + 1
                // Only https and mailto leave the application.
                onLinkActivated: function (link) { ExternalLinks.open(link) }
                HoverHandler {
                    cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
            RowLayout {
                spacing: 12
                PrimaryButton {
                    visible: (view.article.rideID || 0) > 0
                    text: qsTr("Ride it")
                    onClicked: view.backend.openRide(view.article.rideID)
                }
                SettingsButton {
                    visible: !!view.article.url
                    text: qsTr("On the website  \u2197")
                    onClicked: view.backend.openUrl(view.article.url)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// One news post read inside the application, over the Home page. The body
// comes from the back-end already through its allow-list.
Item {
    id: view
    property var home: null
    readonly property var a: home && home.article ? home.article : ({})
    readonly property bool hasArticle: a.title !== undefined
    readonly property string backText: "\u25c0  " + qsTr("Back to Home")
    // The application's point size; the view's texts are sized from it.

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    Rectangle {
        anchors.fill: parent
        color: pal.window
    }

    // Wherever the focus is in the window, as long as the post is on screen.
    Shortcut {
        sequence: "Esc"
        enabled: view.visible
        onActivated: if (view.home) view.home.closeArticle()
    }

    Rectangle {
        id: header
        objectName: "articleHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        color: pal.alternateBase
        z: 1
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: pal.mid
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 14
            SettingsButton {
                objectName: "articleHeaderBack"
                text: view.backText
                onClicked: view.home.closeArticle()
            }
            Label {
                objectName: "articleHeaderTitle"
                // As wide as its text at most, so the globe follows it; it gives way first.
                // Whole pixels: the layout rounds a width down, and a title a
                // fraction short of its text is elided.
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.maximumWidth: Math.ceil(implicitWidth)
                text: view.hasArticle ? String(view.a.title) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
                color: pal.windowText
            }
            RideFlagButton {
                objectName: "articleWebsite"
                kind: "website"
                size: 24
                offColor: pal.windowText
                visible: view.hasArticle && typeof view.a.url === "string" && view.a.url !== ""
                onClicked: view.home.openUrl(view.a.url)
            }
            Item { Layout.fillWidth: true }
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
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "articleColumn"
            width: Math.min(scroll.width - 48, 860)
            x: (scroll.width - width) / 2
            y: 24
            spacing: 14

            CalmBusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: visible
                visible: !!(view.home && view.home.articleLoading)
            }
            Label {
                visible: !!(view.home && view.home.articleFailed)
                text: qsTr("This article couldn't be loaded.")
                color: ThemeColors.mutedText
            }
            SettingsButton {
                objectName: "articleRetry"
                visible: !!(view.home && view.home.articleFailed)
                text: qsTr("Try again")
                onClicked: view.home.retryArticle()
            }
            HomeImage {
                objectName: "articlePicture"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(column.width * 9 / 16, 420)
                visible: view.hasArticle && !!view.a.imageUrl
                url: view.hasArticle ? (view.a.imageUrl || "") : ""
                radius: 8
            }
            RowLayout {
                visible: view.hasArticle
                spacing: 10
                Label {
                    objectName: "articleLabel"
                    text: String(view.a.label || "").toUpperCase()
                    textFormat: Text.PlainText
                    color: "white"
                    font.bold: true
                    font.pointSize: ThemeColors.fontTiny
                    font.letterSpacing: 0.6
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 3
                    bottomPadding: 3
                    background: Rectangle {
                        radius: 4
                        color: view.hasArticle && /^#[0-9a-fA-F]{3,8}$/.test(String(view.a.labelColor || ""))
                               ? view.a.labelColor : "transparent"
                    }
                }
                Label {
                    text: view.a.dateText || ""
                    textFormat: Text.PlainText
                    color: ThemeColors.mutedText
                }
            }
            Label {
                objectName: "articleTitle"
                Layout.fillWidth: true
                visible: view.hasArticle
                text: view.hasArticle ? String(view.a.title) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: ThemeColors.fontDisplayLarge
                font.bold: true
                color: pal.windowText
            }
            // A post in HTML carries its lead inside its body.
            Label {
                objectName: "articleLead"
                Layout.fillWidth: true
                visible: view.hasArticle && view.a.isMarkdown === true && !!view.a.summary
                text: view.a.summary || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ThemeColors.mutedText
                font.pointSize: ThemeColors.fontLead
            }
            Text {
                objectName: "articleBody"
                Layout.fillWidth: true
                visible: view.hasArticle && !!view.a.body
                // The accent need not read as text (Adrenaline's red does not): the theme's link colour does.
                text: view.hasArticle ? ThemeColors.links(view.a.bodyHtml || "", ThemeColors.link) : ""
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                color: pal.windowText
                linkColor: ThemeColors.link
                font.pointSize: ThemeColors.fontCallout
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.25
                // Only https and mailto leave the application.
                onLinkActivated: function (link) { ExternalLinks.open(link) }
                HoverHandler {
                    cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
            RowLayout {
                objectName: "articleActions"
                visible: view.hasArticle
                Layout.topMargin: 10
                spacing: 10
                SettingsButton {
                    objectName: "articleBack"
                    text: view.backText
                    onClicked: view.home.closeArticle()
                }
                PrimaryButton {
                    objectName: "articleRide"
                    visible: (Number(view.a.rideID) || 0) > 0
                    text: view.a.rideName ? qsTr("Ride %1").arg(view.a.rideName) : qsTr("Ride it")
                    onClicked: view.home.openRide(view.a.rideID)
                }
            }
        }
    }
}

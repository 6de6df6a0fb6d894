import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

Rectangle {
    id: root
    objectName: "aboutPane"

    // The pane's own: nothing else reads the version it shows.
    readonly property AboutDialogBackend info: AboutDialogBackend {}
    // The settings host the page hands it, for the update check; none in a test of the pane alone.
    property QtObject host: null
    readonly property var components: [
        { name: "Qt 6", use: qsTr("Application framework"), licence: "LGPL-3.0", note: "",
          url: "https://www.qt.io/licensing/open-source-lgpl-obligations" },
        { name: "FFmpeg", use: qsTr("Video decoding (through Qt Multimedia)"), licence: "LGPL-2.1", note: "",
          url: "https://ffmpeg.org/legal.html" },
        { name: "OpenSSL 3", use: qsTr("Encryption"), licence: "Apache-2.0", note: "",
          url: "https://www.openssl.org/source/license.html" },
        { name: "libsodium", use: qsTr("Encryption"), licence: "ISC", note: "",
          url: "https://github.com/jedisct1/libsodium/blob/master/LICENSE" },
        { name: "zlib", use: qsTr("Compression"), licence: "zlib", note: "",
          url: "https://zlib.net/zlib_license.html" },
        { name: "Tabler Icons", use: qsTr("Rider level icons"), licence: "MIT", note: "",
          url: "https://github.com/tabler/tabler-icons/blob/main/LICENSE" },
        { name: "libusb", use: qsTr("USB access for ANT+ sticks"), licence: "LGPL-2.1", note: "Windows",
          url: "https://github.com/libusb/libusb/blob/master/COPYING" },
        { name: "ANT SDK", use: qsTr("ANT+ sensors"), licence: qsTr("ANT licence (Garmin Canada)"), note: "",
          url: "https://www.thisisant.com/" }
    ]

    function linkHtml(url, text) {
        return ThemeColors.links("<a href=\"" + url + "\">" + text + "</a>", ThemeColors.link)
    }

    color: pal.window
    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    // Tab brings each link it reaches into sight.
    FocusInView { flickable: aboutScroll.contentItem; within: aboutContent }

    ScrollView {
        id: aboutScroll
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            id: aboutContent
            width: parent.width
            spacing: 14

            GridLayout {
                objectName: "aboutHeader"
                Layout.fillWidth: true
                Layout.topMargin: 16
                columns: root.width >= 800 ? 3 : 2
                columnSpacing: 18
                rowSpacing: 12

                // The wordmark is white on clear: drawn in the theme's text
                // colour it reads on a light ground as on a dark one.
                Canvas {
                    id: wordmark
                    objectName: "wordmark"
                    readonly property color tint: pal.windowText
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 128
                    Layout.preferredHeight: 128
                    onTintChanged: requestPaint()
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        if (wordmarkPicture.status !== Image.Ready || wordmarkPicture.implicitWidth <= 0)
                            return
                        const scale = Math.min(width / wordmarkPicture.implicitWidth, height / wordmarkPicture.implicitHeight)
                        const w = wordmarkPicture.implicitWidth * scale
                        const h = wordmarkPicture.implicitHeight * scale
                        ctx.drawImage(wordmarkPicture, (width - w) / 2, (height - h) / 2, w, h)
                        ctx.globalCompositeOperation = "source-in"
                        ctx.fillStyle = tint
                        ctx.fillRect(0, 0, width, height)
                    }
                    Image {
                        id: wordmarkPicture
                        visible: false
                        source: "qrc:/res/velomira-logotype.png"
                        onStatusChanged: if (status === Image.Ready) wordmark.requestPaint()
                    }
                }
                // A positioner, not a layout: it places the button under
                // however many lines the notice wraps to.
                Column {
                    id: aboutText
                    objectName: "aboutText"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    Layout.alignment: Qt.AlignTop
                    spacing: 6
                    Label {
                        text: "Velomira"
                        font.pointSize: 22
                        font.weight: Font.DemiBold
                        color: pal.windowText
                    }
                    Label {
                        objectName: "versionLine"
                        visible: root.info !== null && root.info.appVersion !== ""
                        text: root.info ? qsTr("Version %1").arg(root.info.appVersion) : ""
                        color: pal.windowText
                    }
                    Label {
                        width: aboutText.width
                        textFormat: Text.RichText
                        wrapMode: Text.WrapAnywhere
                        text: root.linkHtml(VelomiraWebsite.url, VelomiraWebsite.url)
                        onLinkActivated: function (link) { ExternalLinks.open(link) }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                    Label {
                        objectName: "aboutNotice"
                        width: aboutText.width
                        wrapMode: Text.WordWrap
                        color: ThemeColors.mutedText
                        text: qsTr("Indoor cycling on real roads. Your rides, settings and logs stay on this computer unless you upload them.")
                    }
                    // The button's own top margin, over the column's spacing.
                    Item {
                        visible: updatesButton.visible
                        width: 1
                        height: 0
                    }
                    SettingsButton {
                        id: updatesButton
                        objectName: "checkUpdatesButton"
                        visible: root.host !== null && root.host.canCheckForUpdates === true
                        text: qsTr("Check for updates")
                        onClicked: root.host.checkForUpdates()
                    }
                }
            }

            SettingsGroupBox {
                Layout.fillWidth: true
                Layout.topMargin: 14
                title: qsTr("Third-party software")
                content: ColumnLayout {
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        Layout.bottomMargin: 6
                        wrapMode: Text.WordWrap
                        color: ThemeColors.mutedText
                        text: qsTr("Velomira is built with the following components, each used under its own licence. Follow a link for the full licence text.")
                    }
                    // Rows a Repeater makes stand in a positioner, never straight in a layout:
                    // this Qt's layouts keep a dropped row until their next polish, and a new
                    // width before it arranges the row after it has gone.
                    // It takes its layout's width itself: a layout passes over an item
                    // without height, and rows as wide as their positioner give it none before.
                    Column {
                        objectName: "componentRows"
                        Layout.fillWidth: true
                        width: parent ? parent.width : 0
                        Repeater {
                            model: root.components
                            delegate: Item {
                                id: componentRow
                                required property var modelData
                                required property int index
                                width: parent ? parent.width : 0
                                height: 44

                                RowLayout {
                                    anchors.fill: parent
                                    spacing: 12
                                    Label {
                                        Layout.preferredWidth: 110
                                        text: componentRow.modelData.name
                                        font.weight: Font.DemiBold
                                        color: pal.windowText
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        elide: Text.ElideRight
                                        color: ThemeColors.mutedText
                                        text: componentRow.modelData.note === "" ? componentRow.modelData.use
                                              : componentRow.modelData.use + " (" + componentRow.modelData.note + ")"
                                    }
                                    Label {
                                        textFormat: Text.RichText
                                        text: root.linkHtml(componentRow.modelData.url, componentRow.modelData.licence)
                                        onLinkActivated: function (link) { ExternalLinks.open(link) }
                                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                                    }
                                }
                                Rectangle {
                                    visible: componentRow.index < root.components.length - 1
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    height: 1
                                    color: ThemeColors.hairline
                                }
                            }
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 12
            }
        }
    }
}

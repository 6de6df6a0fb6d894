import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

SettingsPaneFrame {
    id: root
    objectName: "videosPane"

    // The back-end the page hands it; none in a test that only lays the page out.
    property VideosPaneBackend m: null

    readonly property var regions: m.availableRegions ? m.availableRegions : []
    readonly property var tokens: m.fourKAvailable ? ["4k", "hd", "sd"] : ["hd", "sd"]

    // The information sign stays in the translated texts but not on the segments.
    function plain(text) { return text.replace(/\s*ⓘ\s*$/, "") }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.topMargin: 20
        title: qsTr("Web Videos")
        content: ColumnLayout {
            spacing: 0
            SettingsRow {
                label: qsTr("Determine Web Ride Settings Automatically")
                SettingsButton {
                    objectName: "runTestButton"
                    text: qsTr("Run Test…")
                    onClicked: root.m.runDownloadTest()
                }
            }
            SettingsRow {
                label: qsTr("Download Region")
                tip: qsTr("Server region for video downloads. Select the region closest to you for the fastest download speeds.")
                SettingsSegmented {
                    objectName: "regionChoice"
                    options: root.regions.map(function (entry) { return entry.displayName })
                    currentIndex: {
                        for (let i = 0; i < root.regions.length; ++i) {
                            if (root.regions[i].id === root.m.currentDownloadRegion)
                                return i
                        }
                        return 0
                    }
                    onActivated: function (index) { root.m.currentDownloadRegion = root.regions[index].id }
                }
            }
            SettingsRow {
                label: qsTr("Quality Options")
                tip: {
                    let lines = []
                    if (root.m.fourKAvailable)
                        lines.push(qsTr("Best visual quality. Requires a fast internet connection (≈16 Mbps) and a GPU capable of 4K decoding."))
                    lines.push(qsTr("Good quality for most broadband connections (≈8 Mbps). Recommended for most users."))
                    lines.push(qsTr("Lowest bandwidth option (≈4 Mbps). Suitable for slower connections or older hardware."))
                    return lines.join("\n")
                }
                SettingsSegmented {
                    objectName: "qualityChoice"
                    options: {
                        let names = []
                        if (root.m.fourKAvailable)
                            names.push(root.plain(qsTr("4K UHD Video  ⓘ")))
                        names.push(root.plain(qsTr("1080P HD Video  ⓘ")))
                        names.push(root.plain(qsTr("720P HD Video  ⓘ")))
                        return names
                    }
                    currentIndex: Math.max(0, root.tokens.indexOf(root.m.videoQuality))
                    onActivated: function (index) { root.m.videoQuality = root.tokens[index] }
                }
            }
            SettingsRow {
                objectName: "downloadLocationRow"
                label: qsTr("Download location for video files")
                description: root.m.downloadLocationPath
                last: root.m.downloadMoveMessage === ""
                SettingsButton {
                    objectName: "changeLocationButton"
                    text: qsTr("Change download location")
                    enabled: !root.m.downloadMoveBusy
                    onClicked: root.m.pickDownloadLocation()
                }
            }
            Label {
                objectName: "moveMessage"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 4
                visible: text !== ""
                text: root.m.downloadMoveMessage
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: root.m.downloadMoveFailed ? ThemeColors.errorText : ThemeColors.mutedText
            }
        }
    }

    SettingsGroupBox {
        Layout.fillWidth: true
        Layout.bottomMargin: 9
        title: qsTr("Local Videos")
        content: ColumnLayout {
            spacing: 10
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                wrapMode: Text.WordWrap
                color: root.muted
                text: qsTr("To add your own videos, copy the video files (.mp4/.avi) and their control files into one of the folders below. Control files can be GPX (.gpx), CycleOps Virtual Training (.xml) or Tacx Fortius (.rlv/.pgmf).")
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                radius: 10
                color: ThemeColors.tile

                ListView {
                    id: folderList
                    objectName: "folderList"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    currentIndex: -1
                    model: root.m.localVideoFolders
                    // A new list (a folder added elsewhere) would make its first row current: the rider picked none.
                    onModelChanged: currentIndex = -1
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                    delegate: ItemDelegate {
                        id: folderRow
                        required property int index
                        required property var modelData
                        width: folderList.width
                        contentItem: Label {
                            text: folderRow.modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            color: root.pal.windowText
                        }
                        background: Rectangle {
                            radius: 8
                            color: folderRow.index === folderList.currentIndex
                                   ? ThemeColors.navSelected
                                   : folderRow.hovered ? ThemeColors.rowHover : "transparent"
                        }
                        onClicked: folderList.currentIndex = index
                    }
                }
            }
            RowLayout {
                Layout.bottomMargin: 2
                spacing: 8
                SettingsButton {
                    objectName: "addFolderButton"
                    text: "+  " + qsTr("Add Video Folder")
                    onClicked: root.m.addVideoFolder()
                }
                SettingsButton {
                    objectName: "removeFolderButton"
                    text: "\u2212  " + qsTr("Remove selected Video Folder")
                    enabled: folderList.currentIndex >= 0
                    onClicked: {
                        const index = folderList.currentIndex
                        root.m.removeVideoFolderAt(index)
                        folderList.currentIndex = -1
                    }
                }
            }
            // A ride file of these folders that its reader refused is missing from the rides: why.
            Label {
                objectName: "refusedFilesMessage"
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                visible: text !== ""
                text: root.m.refusedFilesMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: ThemeColors.error
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import velomira

Rectangle {
    id: rail

    property var items: []
    property var bottomItems: []
    property int currentPage: -1
    property int settingsPageIndex: -1
    property bool accountShown: false
    property var sensorLights: []
    property bool userSignedIn: false
    property string userName: ""
    property string userPicture: ""
    property var themes: []
    property string currentThemeId: ""

    signal pageSelected(int page)
    signal sensorsRequested()
    signal accountRequested()
    signal feedbackRequested(string which)
    signal themeSelected(string themeId)
    signal actionTriggered(string action)

    readonly property bool lightRail: 0.299 * pal.alternateBase.r + 0.587 * pal.alternateBase.g
                                      + 0.114 * pal.alternateBase.b > 0.5
    readonly property color sensorActiveColor: lightRail ? ThemeColors.success : "#7FFF7F"
    readonly property int visibleSensorCount: {
        let n = 0
        const lights = sensorLights || []
        for (let i = 0; i < lights.length; ++i) {
            if (lights[i] !== null && lights[i] !== undefined && lights[i].visible)
                ++n
        }
        return n
    }
    readonly property int fullItemHeight: 64
    readonly property int compactItemHeight: 44
    readonly property int sensorRowHeight: 24
    readonly property int _entryCount: (items ? items.length : 0) + (bottomItems ? bottomItems.length : 0)
    readonly property int _fullHeight: _entryCount * (64 + 4) + 20 + 24
                                       + (visibleSensorCount > 0 ? visibleSensorCount * 24 + 16 : 0) + 52
    readonly property bool compact: height > 0 && height < _fullHeight
    readonly property int compactFitHeight: {
        const n = _entryCount
        if (n === 0)
            return 44
        const L = visibleSensorCount
        const lightRows = Math.ceil(L / 2)
        const overhead = 20 + 40 + (L > 0 ? lightRows * 24 + 12 : 0) + (n + 2) * 4 + 12
        return Math.max(32, Math.min(44, Math.floor((height - overhead) / n)))
    }
    readonly property int itemHeight: compact ? compactFitHeight : fullItemHeight

    SystemPalette { id: pal; colorGroup: SystemPalette.Active }

    implicitWidth: compact ? 60 : 84
    color: pal.alternateBase


    function initialsOf(name) {
        const parts = String(name).trim().split(/\s+/).filter((p) => p.length > 0)
        if (parts.length === 0)
            return ""
        let result = parts[0].charAt(0)
        if (parts.length >= 2)
            result += parts[parts.length - 1].charAt(0)
        return result.toUpperCase()
    }

    function dispatch(entry, item) {
        if (entry.menu === "feedback")
            feedbackMenu.popup(item, item.width - 4, 0)
        else if (entry.menu === "theme")
            themeMenu.popup(item, item.width - 4, 0)
        else if (typeof entry.action === "string" && entry.action !== "")
            rail.actionTriggered(entry.action)
        else
            rail.pageSelected(entry.page)
    }

    component CalmMenu: Menu {
        SystemPalette { id: menuPal; colorGroup: SystemPalette.Active }
        font.family: "Inter"
        padding: 6
        background: Rectangle {
            implicitWidth: 220
            radius: 14
            color: ThemeColors.menuPanel
            border.width: 1
            border.color: ThemeColors.rule
        }
    }

    component CalmMenuItem: MenuItem {
        id: calmItem
        SystemPalette { id: itemPal; colorGroup: SystemPalette.Active }
        implicitHeight: 34
        leftPadding: 12
        background: Rectangle {
            radius: 8
            color: calmItem.highlighted ? ThemeColors.surface2 : "transparent"
        }
        contentItem: Label {
            text: calmItem.text
            font: calmItem.font
            color: itemPal.windowText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    component CalmSeparator: MenuSeparator {
        SystemPalette { id: sepPal; colorGroup: SystemPalette.Active }
        topPadding: 4
        bottomPadding: 4
        contentItem: Rectangle {
            implicitHeight: 1
            color: ThemeColors.rule
        }
    }

    component ThemeSectionHeader: MenuItem {
        id: header
        SystemPalette { id: headerPal; colorGroup: SystemPalette.Active }
        enabled: false
        implicitHeight: 28
        background: Item {}
        contentItem: Label {
            text: header.text
            font.weight: Font.DemiBold
            font.letterSpacing: 1
            font.pointSize: ThemeColors.fontTiny
            color: ThemeColors.faintText
            leftPadding: 4
            verticalAlignment: Text.AlignVCenter
        }
    }

    // The wash behind a rail entry, and the mark at the rail's edge while it is the one shown.
    component RailHighlight: Item {
        id: highlight
        property bool selected: false
        property bool hovered: false
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            radius: 8
            color: highlight.selected ? ThemeColors.navSelected
                 : highlight.hovered ? ThemeColors.rowHover : "transparent"
        }
        Rectangle {
            visible: highlight.selected
            x: 0
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: rail.compact ? 24 : 32
            radius: 1.5
            color: pal.highlight
        }
    }

    component RailEntry: Item {
        id: entry
        required property var modelData
        readonly property bool selected: rail.currentPage === modelData.page
                                         && !(rail.accountShown && modelData.page === rail.settingsPageIndex)

        width: parent ? parent.width : 0
        height: rail.itemHeight

        Accessible.role: Accessible.PageTab
        Accessible.name: modelData.label || ""

        RailHighlight { selected: entry.selected; hovered: entryMouse.containsMouse }

        Column {
            anchors.centerIn: parent
            spacing: 3

            NavRailIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                kind: entry.modelData.kind || ""
                color: entry.selected ? pal.highlight : ThemeColors.mutedText

                Rectangle {
                    visible: entry.modelData.badge === true
                    x: parent.width - 6
                    y: -2
                    width: 9
                    height: 9
                    radius: 4.5
                    color: "#FFB22E"
                    border.width: 1.5
                    border.color: rail.color
                }
            }

            Label {
                visible: !rail.compact
                anchors.horizontalCenter: parent.horizontalCenter
                text: entry.modelData.label || ""
                textFormat: Text.PlainText
                font.pointSize: ThemeColors.fontSmall
                font.bold: entry.selected
                color: entry.selected ? pal.windowText : ThemeColors.mutedText
            }
        }

        MouseArea {
            id: entryMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: rail.dispatch(entry.modelData, entry)
        }

        ToolTip.visible: rail.compact && entryMouse.containsMouse
        ToolTip.delay: 500
        ToolTip.text: modelData.label || ""
    }

    // When even the smallest entries do not fit, the rail scrolls instead of
    // letting its two groups run into each other.
    Flickable {
        id: flick
        anchors.fill: parent
        anchors.rightMargin: 1
        clip: contentHeight > height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: Math.max(height, topColumn.implicitHeight + bottomColumn.implicitHeight + 20 + 12)
        // In sight whenever the rail scrolls, as the Settings panes show theirs;
        // without the style's padding, so that the thin bar keeps a handle.
        ScrollBar.vertical: ScrollBar {
            objectName: "railScrollBar"
            policy: flick.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            width: 4
            padding: 0
        }

        // The entries a Repeater makes stand in positioners, never straight in a
        // layout: this Qt's layouts keep a dropped entry until their next polish,
        // and a new width before it arranges the entry after it has gone.
        Column {
            id: topColumn
            objectName: "railTopColumn"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 10
            spacing: 4

            Repeater {
                model: rail.items
                RailEntry {}
            }
        }

        ColumnLayout {
            id: bottomColumn
            objectName: "railBottomColumn"
            y: flick.contentHeight - 10 - height
            width: flick.width
            height: implicitHeight
            spacing: 4

            Item {
                id: lights
                objectName: "lights"
                visible: rail.visibleSensorCount > 0
                Layout.fillWidth: true
                Layout.preferredHeight: lightsGrid.implicitHeight + 12

                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Sensors")

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    radius: 8
                    color: lightsMouse.containsMouse ? ThemeColors.rowHover : "transparent"
                }

                Grid {
                    id: lightsGrid
                    anchors.centerIn: parent
                    columns: rail.compact ? 2 : 1
                    columnSpacing: 6
                    rowSpacing: 0
                    horizontalItemAlignment: Grid.AlignLeft

                    Repeater {
                        model: rail.sensorLights
                        Row {
                            required property var modelData
                            readonly property bool present: modelData !== null && modelData !== undefined
                            visible: present && modelData.visible === true
                            height: rail.sensorRowHeight
                            spacing: 4

                            SensorIcon {
                                width: 20
                                height: 20
                                anchors.verticalCenter: parent.verticalCenter
                                kind: parent.present ? (parent.modelData.kind || "") : ""
                                active: parent.present && parent.modelData.active === true
                                activeColor: rail.sensorActiveColor
                                inactiveColor: ThemeColors.mutedText
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                readonly property string reading: parent.present ? (parent.modelData.valueText || "") : ""
                                visible: !rail.compact && reading !== ""
                                text: reading
                                textFormat: Text.PlainText
                                font.pointSize: ThemeColors.fontTiny
                                color: ThemeColors.mutedText
                            }
                        }
                    }
                }

                MouseArea {
                    id: lightsMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: rail.sensorsRequested()
                }

                ToolTip.visible: lightsMouse.containsMouse
                ToolTip.delay: 500
                ToolTip.text: qsTr("Your sensors \u2014 green while data is coming in. Click to open Settings \u2192 Sensors.")
            }

            // In a positioner, as the entries above are.
            // It takes its layout's width itself: a layout passes over an item
            // without height, and rows as wide as their positioner give it none before.
            Column {
                objectName: "railBottomEntries"
                Layout.fillWidth: true
                width: parent ? parent.width : 0
                visible: bottomEntries.count > 0
                spacing: 4
                Repeater {
                    id: bottomEntries
                    model: rail.bottomItems
                    RailEntry {}
                }
            }

            Item {
                id: avatar
                objectName: "avatar"
                readonly property string initials: rail.initialsOf(rail.userName)
                readonly property bool hasPicture: rail.userPicture !== "" && picture.status === Image.Ready

                Layout.fillWidth: true
                Layout.preferredHeight: rail.compact ? 40 : 48

                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Account")

                RailHighlight { selected: rail.accountShown; hovered: avatarMouse.containsMouse }

                Item {
                    id: face
                    anchors.centerIn: parent
                    width: rail.compact ? 30 : 36
                    height: width

                    Rectangle {
                        objectName: "avatarDisc"
                        anchors.fill: parent
                        radius: width / 2
                        visible: !avatar.hasPicture
                        color: rail.userSignedIn ? pal.highlight : ThemeColors.avatarDisc

                        Label {
                            anchors.centerIn: parent
                            text: rail.userSignedIn && avatar.initials !== "" ? avatar.initials : "?"
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pointSize: (rail.compact  ? ThemeColors.fontSmall : ThemeColors.fontBody)
                            color: rail.userSignedIn ? pal.highlightedText : pal.windowText
                        }
                    }

                    Image {
                        id: picture
                        anchors.fill: parent
                        visible: false
                        source: rail.userPicture
                        sourceSize: Qt.size(96, 96)
                        fillMode: Image.PreserveAspectCrop
                    }

                    Item {
                        id: faceMask
                        anchors.fill: parent
                        visible: false
                        layer.enabled: true
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "black"
                        }
                    }

                    OpacityMask {
                        anchors.fill: parent
                        visible: avatar.hasPicture
                        source: picture
                        maskSource: faceMask
                    }
                }

                MouseArea {
                    id: avatarMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: rail.accountRequested()
                }

                ToolTip.visible: avatarMouse.containsMouse
                ToolTip.delay: 500
                ToolTip.text: rail.userSignedIn && rail.userName !== ""
                              ? qsTr("Signed in as %1 \u2014 Account").arg(rail.userName)
                              : qsTr("Not signed in \u2014 Account")
            }
        }
    }

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: pal.mid
    }

    CalmMenu {
        id: feedbackMenu
        CalmMenuItem { text: qsTr("Give Feedback"); onTriggered: rail.feedbackRequested("feedback") }
        CalmMenuItem { text: qsTr("Report an Issue"); onTriggered: rail.feedbackRequested("issue") }
    }

    CalmMenu {
        id: themeMenu
        objectName: "themeMenu"
        ThemeSectionHeader { text: qsTr("LIGHT") }
        CalmSeparator {}
        ThemeSectionHeader { text: qsTr("DARK") }
    }

    Component {
        id: themeRow
        ThemeMenuItem {
            currentId: rail.currentThemeId
            onPickTheme: (themeId) => rail.themeSelected(themeId)
        }
    }

    // The theme rows are rebuilt whenever the list of themes changes.
    property var _themeRows: []
    function _rebuildThemeRows() {
        for (const row of _themeRows) {
            themeMenu.removeItem(row)
            row.destroy()
        }
        const rows = []
        const list = themes || []
        const light = list.filter((t) => t.isDark !== true)
        const dark = list.filter((t) => t.isDark === true)
        const make = (t) => themeRow.createObject(null, {
            themeId: t.id, displayName: t.displayName,
            swatchColor: t.swatch ? t.swatch : "transparent"
        })
        light.forEach((t, i) => { const row = make(t); themeMenu.insertItem(1 + i, row); rows.push(row) })
        dark.forEach((t) => { const row = make(t); themeMenu.addItem(row); rows.push(row) })
        _themeRows = rows
    }
    onThemesChanged: _rebuildThemeRows()
    Component.onCompleted: _rebuildThemeRows()
}

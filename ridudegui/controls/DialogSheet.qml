import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import velomira

// The sheet every dialog fills. In the shell's overlay, narrower than the
// overlay, it draws as a card; in a window of its own it is the window. It
// hands the theme's whole palette to its controls and the font "Inter" to its
// texts, and lays out a header that stays, a body that scrolls once it is
// taller than the room left for it (its bar then always in sight, as the
// Settings panes show theirs) and a footer that stays in view below the body.
Rectangle {
    id: sheet

    default property alias body: bodyColumn.data
    property alias header: headerColumn.data
    property alias footer: footerColumn.data
    // Items laid over the sheet's parts, placed by the dialog itself.
    property alias overlays: overlayLayer.data

    property int pad: 24
    property int topPadding: pad
    property int bottomPadding: pad
    // Left and right of the footer; the header and the body keep `pad`.
    property int footerSidePadding: pad
    property int bodySpacing: 16
    property int headerGap: 0
    property int footerGap: 16
    // A body with parts that stretch (lists that scroll themselves) is as tall
    // as its room: those parts give way, the body as a whole does not scroll.
    property bool bodyFills: false
    // The control that takes the keyboard when the dialog opens (the sheet
    // itself is given the focus), so that what the rider types at once lands
    // in its first box.
    property Item firstStop: null

    readonly property alias scrollView: scroll
    readonly property alias footerItem: footerColumn
    readonly property bool asCard: parent !== null && parent.objectName === "overlayContent"
                                   && width < parent.width - 1
    readonly property SystemPalette pal: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool headerShown: headerColumn.visibleChildren.length > 0
    readonly property bool footerShown: footerColumn.visibleChildren.length > 0
    // Everything above and below the body, border included.
    readonly property real chromeHeight: 2 * border.width + topPadding
                                         + (headerShown ? headerColumn.implicitHeight + headerGap : 0)
                                         + (footerShown ? footerGap + footerColumn.implicitHeight : 0) + bottomPadding
    // The height that shows the whole body without scrolling.
    readonly property real fittingHeight: chromeHeight + bodyColumn.implicitHeight

    color: pal.window
    radius: asCard ? 22 : 0
    border.width: asCard ? 1 : 0
    border.color: ThemeColors.hairline
    // The sheet may be the top of a window of its own, which starts in the style's colours.
    ThemePalette.roles: ThemePalette.AllRoles

    implicitHeight: fittingHeight

    onActiveFocusChanged: {
        if (activeFocus && firstStop && firstStop.visible && firstStop.enabled)
            firstStop.forceActiveFocus(Qt.TabFocusReason)
    }

    Pane {
        id: pane
        anchors.fill: parent
        anchors.margins: sheet.border.width
        padding: 0
        background: null
        font.family: "Inter"

        ColumnLayout {
            id: headerColumn
            x: sheet.pad
            y: sheet.topPadding
            width: Math.max(0, pane.width - 2 * sheet.pad)
            spacing: 0
        }

        ScrollView {
            id: scroll
            objectName: "dialogBody"
            y: sheet.topPadding + (sheet.headerShown ? headerColumn.implicitHeight + sheet.headerGap : 0)
            width: pane.width
            height: Math.max(0, (sheet.footerShown ? footerColumn.y - sheet.footerGap : pane.height - sheet.bottomPadding) - y)
            clip: true
            contentWidth: availableWidth
            contentHeight: bodyColumn.height
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            // Taller than its room, the body shows its bar all the time: the
            // style's bar would otherwise show only while scrolling, and
            // nothing would tell that more lies below.
            ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

            ColumnLayout {
                id: bodyColumn
                x: sheet.pad
                width: Math.max(0, scroll.availableWidth - 2 * sheet.pad)
                height: sheet.bodyFills ? scroll.availableHeight : implicitHeight
                spacing: sheet.bodySpacing
            }
        }

        ColumnLayout {
            id: footerColumn
            x: sheet.footerSidePadding
            y: pane.height - sheet.bottomPadding - height
            width: Math.max(0, pane.width - 2 * sheet.footerSidePadding)
            spacing: 0
        }

        Item {
            id: overlayLayer
            anchors.fill: parent
        }

        // Tab brings each control of a body taller than its room into sight.
        FocusInView { flickable: scroll.contentItem; within: bodyColumn; margin: 12 }
    }
}

import QtQuick
import QtQuick.Controls
import velomira

// The scrolling cards of one catalogue tab; the selection is the back-end's.
Rectangle {
    id: root

    property var m: null

    signal rideActivated()
    signal rideTapped()

    color: "transparent"

    ListView {
        id: list
        objectName: "catalogList"
        anchors.fill: parent
        anchors.margins: 4
        model: root.m ? root.m.model : null
        spacing: 8
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 1500
        keyNavigationEnabled: false
        // No highlight is drawn; following the current card would only animate an empty item.
        highlightFollowsCurrentItem: false
        focus: true
        activeFocusOnTab: true

        delegate: CatalogCard {
            backend: root.m
            width: ListView.view.width - 14
            onTapped: {
                list.forceActiveFocus()
                root.rideTapped()
            }
        }

        function syncCurrentIndex() {
            if (root.m)
                currentIndex = root.m.currentRow
        }
        function moveSelection(target) {
            if (!root.m || root.m.ridesFound <= 0)
                return
            var row = Math.max(0, Math.min(root.m.ridesFound - 1, target))
            if (row !== root.m.currentRow)
                root.m.selectRow(row)
            positionViewAtIndex(row, ListView.Contain)
        }

        Component.onCompleted: syncCurrentIndex()

        Keys.onPressed: function (event) {
            if (!root.m || root.m.ridesFound <= 0)
                return
            var cur = root.m.currentRow >= 0 ? root.m.currentRow : 0
            var last = root.m.ridesFound - 1
            var rowHeight = contentHeight > 0 ? contentHeight / root.m.ridesFound : 120
            var page = Math.max(1, Math.floor(height / Math.max(1, rowHeight)) - 1)
            switch (event.key) {
            case Qt.Key_Up: moveSelection(cur - 1); break
            case Qt.Key_Down: moveSelection(cur + 1); break
            case Qt.Key_PageUp: moveSelection(cur - page); break
            case Qt.Key_PageDown: moveSelection(cur + page); break
            case Qt.Key_Home: moveSelection(0); break
            case Qt.Key_End: moveSelection(last); break
            case Qt.Key_Return:
            case Qt.Key_Enter: root.rideActivated(); break
            default: return
            }
            event.accepted = true
        }

        ScrollBar.vertical: ScrollBar {
            id: vBar
            policy: ScrollBar.AlwaysOn
            implicitWidth: 8
            minimumSize: 0.08
        }
    }

    Connections {
        target: root.m
        ignoreUnknownSignals: true
        function onCurrentRowChanged() { list.syncCurrentIndex() }
        function onRowRevealRequested(row) { Qt.callLater(function () { list.positionViewAtIndex(row, ListView.Center) }) }
    }
    Connections {
        target: root.m ? root.m.model : null
        ignoreUnknownSignals: true
        function onModelReset() { list.syncCurrentIndex() }
        function onRowsInserted() { list.syncCurrentIndex() }
        function onRowsRemoved() { list.syncCurrentIndex() }
        function onLayoutChanged() { list.syncCurrentIndex() }
    }

    Rectangle {
        anchors.fill: list
        visible: list.activeFocus
        color: "transparent"
        border.width: 1
        border.color: ThemeColors.focusRing
        radius: 16
        z: 2
    }
}

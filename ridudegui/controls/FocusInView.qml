import QtQuick

// Keeps the keyboard's stop in sight: when the window's focus moves to an
// item inside `within`, `flickable` scrolls just far enough to show it whole,
// with `margin` to spare. A stop already in sight leaves the view where it is,
// so a click never moves the page under the pointer.
Item {
    id: follower

    // A Flickable, or a ScrollView's content item (which is one).
    property Item flickable: null
    property Item within: null
    property real margin: 24

    function reveal(item) {
        if (!flickable || !within || !item || !flickable.visible)
            return
        let inside = item
        while (inside && inside !== within)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(flickable.contentItem, 0, 0).y
        const bottom = top + item.height
        const highest = Math.max(0, flickable.contentHeight - flickable.height)
        // A stop taller than the view shows from its top.
        if (top - margin < flickable.contentY || bottom - top + 2 * margin > flickable.height)
            flickable.contentY = Math.max(0, Math.min(highest, top - margin))
        else if (bottom + margin > flickable.contentY + flickable.height)
            flickable.contentY = Math.max(0, Math.min(highest, bottom + margin - flickable.height))
    }

    width: 0
    height: 0

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() { follower.reveal(follower.Window.window.activeFocusItem) }
    }
}

import QtQuick
import Brivane.App

// Keeps the keyboard's place in sight: whenever the focus moves to an item
// inside `flickable` (Tab, Shift+Tab, a card's arrow keys), the view
// scrolls just enough to show that item whole, with a small margin, so Tab
// never walks into the part of a page below the window's edge.
Item {
    id: follower
    property Flickable flickable: null
    width: 0
    height: 0

    function reveal(item) {
        const view = follower.flickable
        if (!view || !item || !view.visible)
            return
        let up = item
        while (up && up !== view.contentItem)
            up = up.parent
        if (!up)
            return
        const margin = AppTheme.r(8)
        const top = item.mapToItem(view.contentItem, 0, 0).y
        const bottom = top + item.height
        const first = view.originY
        const last = Math.max(first, view.originY + view.contentHeight - view.height)
        if (top - margin < view.contentY)
            view.contentY = Math.max(first, top - margin)
        else if (bottom + margin > view.contentY + view.height)
            view.contentY = Math.min(last, Math.max(first, bottom + margin - view.height))
    }

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() { follower.reveal(follower.Window.window.activeFocusItem) }
    }
}

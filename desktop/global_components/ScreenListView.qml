import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A screen's scrolling list, with the scrolling of ScreenFlickable: cut at
// the edges, no overshoot, a scroll bar only when there is something to
// scroll.
ListView {
    id: list
    clip: true
    // Room after the last row, so a floating button at the window's corner
    // never covers it once the list is scrolled to its end.
    property real endRoom: AppTheme.r(72)
    footer: Item { width: 1; height: list.endRoom }
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        policy: list.contentHeight > list.height + 1 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }
    // The card the keyboard focuses is scrolled into sight (and the cards
    // after it are made, so Tab goes on to them).
    FocusFollower { flickable: list }
}

import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A screen's vertical scrolling, the same on every screen: the content is
// cut at the edges, stops at its ends instead of overshooting (a desktop
// wheel and trackpad, not a touch screen), and a scroll bar appears only
// when there is something to scroll. What the keyboard focuses is scrolled
// into sight.
Flickable {
    id: scroller
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        policy: scroller.contentHeight > scroller.height + 1 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    }
    FocusFollower { flickable: scroller }
}

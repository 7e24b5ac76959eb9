import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The root of every screen: the route it shows (RouteScreen), whether it is
// the one on top of the stack, and the Escape key. Escape is listened for
// only on the screen on top and only when the screen takes it
// (`handlesEscape`); what it does there is the screen's own answer to
// `escapePressed` (close an open sheet or form first, go back, return to
// the dashboard...). A screen that does not take it leaves the key to
// whatever has the focus.
RouteScreen {
    id: screen
    readonly property bool current: StackView.status === StackView.Active
    property bool handlesEscape: false
    signal escapePressed()

    Shortcut {
        sequence: "Escape"
        enabled: screen.current && screen.handlesEscape
        onActivated: screen.escapePressed()
    }
}

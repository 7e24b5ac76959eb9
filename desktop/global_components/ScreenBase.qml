import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The root of every screen: the route it shows (RouteScreen), whether it is
// the one on top of the stack, and the keys every screen answers the same
// way. Escape is listened for only on the screen on top and only when the
// screen takes it (`handlesEscape`); what it does there is the screen's own
// answer to `escapePressed` (close an open sheet or form first, go back,
// return to the dashboard...). A sheet, menu, picker or dialog that is open
// takes Escape before the screen does. A screen that does not take it
// leaves the key to whatever has the focus.
//
// F5 and Ctrl+R ask the service again for the lists the screen shows
// (`reloadKinds`: "clients", "projects", "transactions", "logs"), so what
// was added elsewhere appears without a restart; the outcome is the
// reloader's to tell.
RouteScreen {
    id: screen
    readonly property bool current: StackView.status === StackView.Active
    property bool handlesEscape: false
    property var reloadKinds: []
    signal escapePressed()

    Shortcut {
        sequence: "Escape"
        // An open dialog answers Escape itself (the dialog layer's keys).
        enabled: screen.current && screen.handlesEscape && Dialogs.openDialogs.length === 0
        onActivated: screen.escapePressed()
    }
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: screen.current && screen.reloadKinds.length > 0
        onActivated: ListReload.reload(screen.reloadKinds)
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Brivane.App

// A modal sheet along the bottom of the window over a dimmed page. Whether
// it is open is the caller's state (`shown`); a click outside or Escape
// emits dismissed() for the caller to close it.
//
// An open sheet has the keyboard: the focus goes to `initialFocus` (or the
// first control inside), Tab stays within the sheet, and when it closes the
// focus returns to where it was on the page.
Popup {
    id: sheet
    property bool shown: false
    // What a reader hears the sheet called as it opens (the popup's frame
    // is a dialog, and a dialog without a name says nothing of itself).
    property string title
    property Item initialFocus: null
    default property alias sheetContent: box.data
    signal dismissed()

    property Item focusBefore: null
    focus: true
    onAboutToShow: {
        focusBefore = sheet.parent && sheet.parent.Window.window ? sheet.parent.Window.window.activeFocusItem : null
        if (sheet.contentItem && sheet.contentItem.parent)
            sheet.contentItem.parent.Accessible.name = sheet.title
    }
    onOpened: {
        const first = sheet.initialFocus ? sheet.initialFocus : sheet.contentItem.nextItemInFocusChain(true)
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }

    parent: Overlay.overlay
    visible: shown
    modal: true
    dim: true
    width: parent ? parent.width : 0
    y: parent ? parent.height - height : 0
    padding: 0
    height: box.childrenRect.height + AppTheme.r(12)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: {
        if (focusBefore && focusBefore.visible && focusBefore.enabled)
            focusBefore.forceActiveFocus()
        focusBefore = null
        if (shown)
            dismissed()
    }
    // A screen reader is told the page is behind the sheet (the root view
    // hides it from the tree while the sheet is up).
    property bool toldShown: false
    onVisibleChanged: {
        if (visible !== toldShown) {
            toldShown = visible
            ScreenReader.sheetShown(visible)
        }
    }
    Component.onDestruction: if (toldShown) ScreenReader.sheetShown(false)
    background: Rectangle {
        color: AppTheme.panel
        radius: AppTheme.r(12)
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
    }

    Item {
        id: box
        width: sheet.width
        height: childrenRect.height
    }
}

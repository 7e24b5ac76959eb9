import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import Brivane.App

// The menu a right click (or the Menu key, or Shift+F10) opens on a card:
// one entry per thing the card can do. `entries` lists them in order, each
// {name, text, run, danger}; `run` is called when the entry is chosen. The
// menu takes the keyboard while open (arrows, Enter, Escape) and gives the
// focus back to the card when it closes.
Menu {
    id: menu
    objectName: "contextMenu"
    property var entries: []
    property Item returnFocusTo: null

    // At the pointer for a click, at the card's top left for the keyboard.
    function openAt(item, x, y) {
        menu.returnFocusTo = item.activeFocus ? item : null
        menu.popup(item, x, y)
    }
    onClosed: if (returnFocusTo) returnFocusTo.forceActiveFocus()

    padding: AppTheme.r(4)
    background: Rectangle {
        implicitWidth: AppTheme.r(150)
        color: AppTheme.panel
        radius: AppTheme.r(8)
        border.width: 1
        border.color: "#3A4150"
    }

    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            id: entry
            required property var modelData
            objectName: modelData.name
            text: modelData.text
            font: AppTextStyle.largeText(13)
            height: AppTheme.r(34)
            contentItem: Text {
                leftPadding: AppTheme.r(8)
                text: entry.text
                font: entry.font
                color: entry.modelData.danger ? AppTheme.outcome : AppTheme.white
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                radius: AppTheme.r(6)
                color: entry.highlighted ? AppTheme.primary : "transparent"
                border.width: entry.visualFocus ? AppTheme.focusWidth : 0
                border.color: AppTheme.focus
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onTriggered: entry.modelData.run()
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}

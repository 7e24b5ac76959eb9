import QtQuick
import Brivane.App

// What a screen reader meets when a drop-down (`box`, a ComboBox) opens its
// list: a list named `name` (the drop-down's label), not the popup's frame,
// which Qt exposes as an unnamed dialog with a role nothing can change, so
// the frame is left out and the list itself is the node. While the list is
// open the root view takes the page behind it out of the reader's way, as
// it does behind a sheet (ScreenReader.listShown).
QtObject {
    id: reader
    property Item box: null
    property string name
    property bool told: false

    function describeList() {
        const list = reader.box.popup.contentItem
        if (!list)
            return
        if (list.parent)
            list.parent.Accessible.ignored = true
        list.Accessible.role = Accessible.List
        list.Accessible.name = reader.name
    }
    function tell(shown) {
        if (shown !== reader.told) {
            reader.told = shown
            ScreenReader.listShown(shown)
        }
    }
    Component.onDestruction: reader.tell(false)

    property Connections popupConnections: Connections {
        target: reader.box ? reader.box.popup : null
        function onAboutToShow() { reader.describeList() }
        function onVisibleChanged() { reader.tell(reader.box.popup.visible) }
    }
}

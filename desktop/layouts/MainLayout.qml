import QtQuick
import Brivane.App

// The frame of every full page: the optional app bar on top, then a row of
// the optional side menu and the content with its padding, on the page
// background, with the optional floating action button.
Rectangle {
    id: root
    property Component appBar: null
    property real padding: 0
    property bool navigation: false
    property Component floatingActionButton: null
    // The route whose page this is; the side menu's controller belongs to it.
    property var routeKey: 0
    default property alias content: contentArea.data

    color: AppTheme.background

    Loader {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        active: root.appBar !== null
        sourceComponent: root.appBar
        height: active && item ? item.height : 0
    }

    Loader {
        id: menu
        objectName: "navigationMenuLoader"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        active: root.navigation
        width: active && item ? item.width : 0
        sourceComponent: NavigationMenu { routeKey: root.routeKey }
    }

    Item {
        id: contentArea
        objectName: "mainLayoutContent"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: menu.right
        anchors.right: parent.right
        anchors.margins: root.padding
    }

    Loader {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.r(16)
        active: root.floatingActionButton !== null
        sourceComponent: root.floatingActionButton
    }
}

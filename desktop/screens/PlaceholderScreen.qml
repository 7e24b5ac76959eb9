import QtQuick
import Brivane.App

// Stands in for a screen whose area has not been built yet: it names the
// route, offers the way back, and keeps the navigation menu.
RouteScreen {
    id: root
    objectName: "placeholderScreen"

    MainLayout {
        anchors.fill: parent
        navigation: true
        routeKey: root.routeKey
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - AppTheme.r(32), AppTheme.r(360))
            spacing: AppTheme.r(12)
            HeadlineText {
                width: parent.width
                text: root.routeName
                fontSize: 20
                fontWeight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
            }
            Paragraph {
                width: parent.width
                text: "This page is not part of this build yet."
                fontSize: 13
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}

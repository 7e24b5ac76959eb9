import QtQuick
import Brivane.App

// A plain page that says what it is until the dashboard itself is built: the
// place a signed-in user (or example mode) lands.
RouteScreen {
    id: root
    objectName: "dashboardScreen"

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
                text: Tr.text("dashboard", Tr.revision)
                fontSize: 22
                fontWeight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
            }
            Paragraph {
                objectName: "dashboardNote"
                width: parent.width
                text: "Dashboard: your balance, worked time and quick actions will appear here."
                fontSize: 13
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}

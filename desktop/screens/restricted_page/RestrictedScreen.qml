import QtQuick
import Brivane.App

// "/restricted": what example mode sees instead of a page that needs an
// account, with the way back to signing in.
RouteScreen {
    id: root
    objectName: "restrictedScreen"

    MainLayout {
        anchors.fill: parent
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - AppTheme.r(32), AppTheme.r(300))
            spacing: AppTheme.r(16)
            Paragraph {
                objectName: "restrictedText"
                width: parent.width
                fontSize: 14
                color: AppTheme.white
                horizontalAlignment: Text.AlignHCenter
                text: Tr.text("restrictedScreen", Tr.revision)
            }
            CustomButton {
                objectName: "restrictedBackButton"
                width: parent.width
                radius: AppTheme.r(8)
                text: Tr.text("turnBackToLogin", Tr.revision)
                analyticsName: "Restricted Screen Back Button"
                onClicked: Controllers.mobileAuth.backToSignIn()
            }
        }
    }
}

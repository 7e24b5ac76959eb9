import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/restricted": what example mode sees instead of a page that needs an
// account. The chevron (or Escape) goes back to the example it came from;
// the button leads to signing in.
ScreenBase {
    id: root
    objectName: "restrictedScreen"

    handlesEscape: true
    onEscapePressed: Controllers.mobileAuth.leaveRestricted()

    MainLayout {
        anchors.fill: parent
        appBar: CustomAppBar {
            objectName: "restrictedAppBar"
            type: "withLeading"
            title: Tr.text("backToExample", Tr.revision)
            onLeadingTapped: Controllers.mobileAuth.leaveRestricted()
        }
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

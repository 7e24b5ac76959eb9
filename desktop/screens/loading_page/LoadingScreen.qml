import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/loading": shown while a stored session is confirmed; the dashboard
// hand-off or the sign-out listener leaves it. When the check ends without
// a confirmed user, or takes longer than a while, it offers the way to
// "/auth" instead of spinning on.
ScreenBase {
    id: root
    objectName: "loadingScreen"

    readonly property MobileAuthController auth: Controllers.mobileAuth
    readonly property bool offerSignIn: auth !== null && auth.offerSignIn

    Component.onCompleted: {
        Controllers.runMobileStartUpBindings()
        if (root.auth)
            root.auth.beginLoading()
    }

    MainLayout {
        anchors.fill: parent
        LoadingView {
            anchors.fill: parent
            visible: !root.offerSignIn
        }
        Column {
            objectName: "loadingFallback"
            visible: root.offerSignIn
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: parent.height * 0.2
            width: Math.min(parent.width - AppTheme.r(32), AppTheme.r(300))
            spacing: AppTheme.r(12)
            Paragraph {
                width: parent.width
                fontSize: 13
                horizontalAlignment: Text.AlignHCenter
                text: Tr.text("somethingWrong", Tr.revision)
            }
            CustomButton {
                objectName: "loadingBackToSignIn"
                width: parent.width
                color: AppTheme.accent
                radius: AppTheme.r(8)
                text: Tr.text("turnBackToLogin", Tr.revision)
                analyticsName: "Loading Screen Back Button"
                onClicked: root.auth.backToSignIn()
            }
        }
    }
}

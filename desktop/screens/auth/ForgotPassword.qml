import QtQuick
import Brivane.App

// "/forgot_password": the six-digit code sent by e-mail. The code goes out
// as typed, even when shorter than six digits.
AuthPage {
    id: root
    objectName: "forgotPasswordScreen"

    HeadlineText {
        width: parent.width
        text: Tr.text("forgotPass", Tr.revision)
        fontSize: 22
        fontWeight: Font.Bold
    }

    Paragraph {
        width: parent.width
        fontSize: 13
        text: Tr.text("enterCode", Tr.revision)
    }

    ResetCodeCells {
        objectName: "resetCodeCells"
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        controller: root.auth ? root.auth.resetCodeInput : null
        onCodeChanged: code => root.auth.onOTPChange(code)
    }

    CustomButton {
        id: verify
        objectName: "verifyButton"
        width: parent.width
        color: AppTheme.accent
        radius: AppTheme.r(8)
        text: Tr.text("verify", Tr.revision)
        analyticsName: Tr.text("verify", Tr.revision)
        onClicked: root.auth.verifyResetPassword()
    }
}

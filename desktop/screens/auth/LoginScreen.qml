import QtQuick
import Brivane.App

// "/login": the password of an existing account.
AuthPage {
    id: root
    objectName: "loginScreen"

    HeadlineText {
        width: parent.width
        text: Tr.text("login", Tr.revision)
        fontSize: 22
        fontWeight: Font.Bold
    }

    Paragraph {
        objectName: "usingLine"
        width: parent.width
        fontSize: 13
        textFormat: Text.StyledText
        text: Tr.rich("usingEmailToLogin", [root.auth ? root.auth.emailInput.text : ""], Tr.revision)
    }

    CustomTextFormField {
        id: password
        objectName: "passwordField"
        label: Tr.text("yourPassword", Tr.revision)
        password: true
        controller: root.auth ? root.auth.passwordInput : null
        initialText: root.auth ? root.auth.passwordInput.text : ""
        onAccepted: signIn.press()
    }

    Text {
        objectName: "forgotPasswordLink"
        width: parent.width
        horizontalAlignment: Text.AlignRight
        text: Tr.text("forgotPass", Tr.revision)
        color: AppTheme.accent
        font: AppTextStyle.largeText(12)
        ClickArea {
            Accessible.role: Accessible.Link
            Accessible.name: parent.text
            objectName: "forgotPasswordArea"
            anchors.margins: -AppTheme.r(4)
            radius: AppTheme.r(4)
            onActivated: root.auth.resetPassword()
        }
    }

    CustomButton {
        id: signIn
        objectName: "signInButton"
        width: parent.width
        color: AppTheme.accent
        radius: AppTheme.r(8)
        text: Tr.text("signIn", Tr.revision)
        analyticsName: "Sign In"
        onClicked: root.auth.submitLogin()
    }
}

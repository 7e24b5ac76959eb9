import QtQuick
import Brivane.App

// "/sign_up": a password for a new account.
AuthPage {
    id: root
    objectName: "signUpScreen"

    HeadlineText {
        width: parent.width
        text: Tr.text("signUp", Tr.revision)
        fontSize: 22
        fontWeight: Font.Bold
    }

    Paragraph {
        objectName: "usingLine"
        width: parent.width
        fontSize: 13
        textFormat: Text.StyledText
        text: Tr.rich("usingEmailToSignUp", [root.auth ? root.auth.emailInput.text : ""], Tr.revision)
    }

    CustomTextFormField {
        objectName: "passwordField"
        label: Tr.text("yourPassword", Tr.revision)
        password: true
        controller: root.auth ? root.auth.passwordInput : null
        initialText: root.auth ? root.auth.passwordInput.text : ""
        onAccepted: signUp.press()
    }

    CustomButton {
        id: signUp
        objectName: "signUpButton"
        width: parent.width
        color: AppTheme.accent
        radius: AppTheme.r(8)
        text: Tr.text("signUp", Tr.revision)
        analyticsName: "Sign Up"
        onClicked: root.auth.submitSignUp()
    }
}

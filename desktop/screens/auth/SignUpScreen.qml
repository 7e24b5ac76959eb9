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
        text: root.htmlEscape(Tr.text("using", Tr.revision)) + "<b>" + root.htmlEscape(root.auth ? root.auth.emailInput.text : "")
              + "</b> " + root.htmlEscape(Tr.text("toSignUp", Tr.revision)) + "."
    }

    CustomTextFormField {
        objectName: "passwordField"
        label: Tr.text("yourPassword", Tr.revision)
        password: true
        controller: root.auth ? root.auth.passwordInput : null
        initialText: root.auth ? root.auth.passwordInput.text : ""
        formKey: root.auth ? root.auth.signUpForm : null
        validator: value => root.auth.validatePassword(value)
        // The form checks itself again on every change of the password.
        onTextEdited: root.auth.signUpForm.validate()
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
        onClicked: {
            if (root.auth.signUpForm.validate())
                root.auth.register_()
        }
    }
}

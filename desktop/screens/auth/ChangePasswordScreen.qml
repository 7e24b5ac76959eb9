import QtQuick
import Brivane.App

// "/change_password": the new password, twice.
AuthPage {
    id: root
    objectName: "changePasswordScreen"

    HeadlineText {
        width: parent.width
        text: Tr.text("changePassword", Tr.revision)
        fontSize: 22
        fontWeight: Font.Bold
    }

    Paragraph {
        objectName: "changingLine"
        width: parent.width
        fontSize: 13
        textFormat: Text.StyledText
        text: root.htmlEscape(Tr.text("youAreChanging", Tr.revision)) + " <b>" + root.htmlEscape(root.auth ? root.auth.emailInput.text : "")
              + "</b>" + root.htmlEscape(Tr.text("spasword", Tr.revision))
    }

    CustomTextFormField {
        objectName: "newPasswordField"
        label: Tr.text("newPassword", Tr.revision)
        password: true
        controller: root.auth ? root.auth.newPasswordInput : null
        initialText: root.auth ? root.auth.newPasswordInput.text : ""
        formKey: root.auth ? root.auth.newPasswordForm : null
        validator: value => root.auth.validatePassword(value)
    }

    CustomTextFormField {
        objectName: "repeatedPasswordField"
        label: Tr.text("newPasswordAgain", Tr.revision)
        password: true
        controller: root.auth ? root.auth.repeatedPasswordInput : null
        initialText: root.auth ? root.auth.repeatedPasswordInput.text : ""
        formKey: root.auth ? root.auth.newPasswordForm : null
        validator: value => root.auth.validateRepeatedPassword(value)
        onAccepted: change.press()
    }

    CustomButton {
        id: change
        objectName: "changePasswordButton"
        width: parent.width
        color: AppTheme.accent
        radius: AppTheme.r(8)
        text: Tr.text("changePassword", Tr.revision)
        analyticsName: "Change Password"
        onClicked: {
            if (root.auth.newPasswordForm.validate())
                root.auth.newPasswordCreate()
        }
    }
}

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
        text: Tr.rich("youAreChangingPassword", [root.auth ? root.auth.emailInput.text : ""], Tr.revision)
    }

    CustomTextFormField {
        objectName: "newPasswordField"
        label: Tr.text("newPassword", Tr.revision)
        password: true
        controller: root.auth ? root.auth.newPasswordInput : null
        initialText: root.auth ? root.auth.newPasswordInput.text : ""
    }

    CustomTextFormField {
        objectName: "repeatedPasswordField"
        label: Tr.text("newPasswordAgain", Tr.revision)
        password: true
        controller: root.auth ? root.auth.repeatedPasswordInput : null
        initialText: root.auth ? root.auth.repeatedPasswordInput.text : ""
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
        onClicked: root.auth.submitNewPassword()
    }
}

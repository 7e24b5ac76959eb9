import QtQuick
import Brivane.App

// "/forgot_password": the six-digit code sent by e-mail. The code goes out
// as typed, even when shorter than six digits; a new code can be asked for.
AuthPage {
    id: root
    objectName: "forgotPasswordScreen"
    readonly property ResetCodeEntry entry: root.auth ? root.auth.resetCodeEntry : null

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
        id: cells
        objectName: "resetCodeCells"
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        entry: root.entry
        onAccepted: verify.press()
    }

    // The screen gets the keyboard as it comes in front: the boxes take it.
    onActiveFocusChanged: if (activeFocus) cells.forceActiveFocus()

    Text {
        objectName: "sendNewCodeLink"
        width: parent.width
        horizontalAlignment: Text.AlignRight
        text: Tr.text("sendNewCode", Tr.revision)
        color: AppTheme.accent
        opacity: root.entry && root.entry.requesting ? 0.5 : 1
        font: AppTextStyle.largeText(12)
        wrapMode: Text.WordWrap
        ClickArea {
            Accessible.role: Accessible.Link
            Accessible.name: parent.text
            objectName: "resendCodeArea"
            anchors.margins: -AppTheme.r(4)
            radius: AppTheme.r(4)
            enabled: !(root.entry && root.entry.requesting)
            onActivated: {
                root.auth.resendResetCode()
                cells.forceActiveFocus()
            }
        }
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

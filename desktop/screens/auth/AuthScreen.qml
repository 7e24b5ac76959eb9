import QtQuick
import Brivane.App

// "/auth": the e-mail address that decides between signing in and signing
// up, and the way into example mode.
AuthPage {
    id: root
    objectName: "authScreen"
    showBack: false

    Component.onCompleted: Controllers.runMobileStartUpBindings()

    HeadlineText {
        width: parent.width
        text: Tr.text("whatIsYourMail", Tr.revision)
        fontSize: 22
        fontWeight: Font.Bold
    }

    CustomTextFormField {
        id: email
        objectName: "emailField"
        label: Tr.text("yourEmail", Tr.revision)
        controller: root.auth ? root.auth.emailInput : null
        initialText: root.auth ? root.auth.emailInput.text : ""
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: continueButton.press()
    }

    CustomButton {
        id: continueButton
        objectName: "continueWithEmailButton"
        width: parent.width
        color: AppTheme.accent
        radius: AppTheme.r(8)
        iconPath: "assets/icons/email.svg"
        text: Tr.text("continueWithEmail", Tr.revision)
        analyticsName: "Continue with Email"
        onClicked: root.auth.submitEmail()
    }

    CustomButton {
        objectName: "exampleModeButton"
        width: parent.width
        radius: AppTheme.r(8)
        iconPath: "assets/icons/explore.svg"
        text: Tr.text("letMeSeeAppFirst", Tr.revision)
        analyticsName: "Example Mode"
        onClicked: root.auth.enterExampleMode()
    }

    // Which service the e-mail address will be asked at, and the way to
    // another one (a LAN machine, a team's address).
    Row {
        width: parent.width
        spacing: AppTheme.r(8)

        Paragraph {
            objectName: "serviceInUseText"
            width: parent.width - changeService.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            fontSize: 12
            maxLines: 2
            text: Tr.text("serviceInUse", Tr.revision).arg(Controllers.service.name)
        }

        Text {
            id: changeService
            objectName: "changeServiceLink"
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.text("changeService", Tr.revision)
            color: AppTheme.accent
            font: AppTextStyle.largeText(12, Font.DemiBold)
            ClickArea {
                Accessible.role: Accessible.Link
                Accessible.name: parent.text
                objectName: "changeServiceArea"
                anchors.margins: -AppTheme.r(6)
                radius: AppTheme.r(4)
                onActivated: Controllers.service.choose()
            }
        }
    }
}

import QtQuick
import Brivane.App

// "/service_choice": the address of the service to use, asked before any
// e-mail is typed. What the service answered is said in one sentence; a
// certificate from an authority this computer does not know is shown with
// its fingerprint, to be compared with what the service shows and trusted
// for this service alone.
AuthPage {
    id: root
    objectName: "serviceChoiceScreen"
    readonly property ServicePageController page: Controllers.servicePage(root.routeKey)
    readonly property int serviceState: root.page ? root.page.state : ServicePageController.Idle

    Component.onCompleted: address.input.forceActiveFocus()

    HeadlineText {
        width: parent.width
        text: Tr.text("chooseServiceTitle", Tr.revision)
        fontSize: 22
        fontWeight: Font.Bold
    }

    Paragraph {
        width: parent.width
        fontSize: 13
        text: Tr.text("chooseServiceIntro", Tr.revision)
    }

    Paragraph {
        objectName: "serviceInUseText"
        width: parent.width
        fontSize: 13
        color: AppTheme.white
        text: Tr.text("serviceInUse", Tr.revision).arg(root.page ? root.page.currentName : "")
    }

    CustomTextFormField {
        id: address
        objectName: "serviceAddressField"
        width: parent.width
        label: Tr.text("serviceAddress", Tr.revision)
        controller: root.page ? root.page.addressController : null
        initialText: root.page ? root.page.addressController.text : ""
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: root.serviceState === ServicePageController.Found ? useButton.press() : checkButton.press()
    }

    Paragraph {
        width: parent.width
        fontSize: 11
        text: Tr.text("serviceAddressHint", Tr.revision)
    }

    Paragraph {
        objectName: "serviceMessage"
        width: parent.width
        fontSize: 13
        visible: text.length > 0
        color: root.serviceState === ServicePageController.Found ? AppTheme.accent
             : root.serviceState === ServicePageController.Failed || root.serviceState === ServicePageController.NeedsTrust
               ? AppTheme.outcome : AppTheme.lightGrey
        text: root.page ? root.page.message : ""
    }

    // Who vouches for the service, to be compared before it is trusted.
    Rectangle {
        objectName: "certificateFacts"
        visible: root.serviceState === ServicePageController.NeedsTrust
        width: parent.width
        height: facts.implicitHeight + 2 * AppTheme.r(12)
        radius: AppTheme.r(8)
        color: AppTheme.panel

        Column {
            id: facts
            x: AppTheme.r(12)
            y: AppTheme.r(12)
            width: parent.width - 2 * AppTheme.r(12)
            spacing: AppTheme.r(4)

            Paragraph { width: parent.width; fontSize: 11; text: Tr.text("certificateFingerprint", Tr.revision) }
            Paragraph {
                objectName: "certificateFingerprint"
                width: parent.width
                fontSize: 12
                color: AppTheme.white
                wrapMode: Text.WrapAnywhere
                text: root.page ? root.page.fingerprint : ""
            }
            Paragraph {
                width: parent.width
                fontSize: 11
                visible: previous.text.length > 0
                text: Tr.text("previousFingerprint", Tr.revision)
            }
            Paragraph {
                id: previous
                objectName: "previousFingerprint"
                width: parent.width
                fontSize: 12
                visible: text.length > 0
                wrapMode: Text.WrapAnywhere
                text: root.page ? root.page.previousFingerprint : ""
            }
            Paragraph {
                width: parent.width
                fontSize: 11
                text: Tr.text("certificateSubject", Tr.revision) + ": " + (root.page ? root.page.subject : "")
            }
            Paragraph {
                width: parent.width
                fontSize: 11
                text: Tr.text("certificateIssuer", Tr.revision) + ": " + (root.page ? root.page.issuer : "")
            }
        }
    }

    CustomButton {
        objectName: "trustAuthorityButton"
        visible: root.serviceState === ServicePageController.NeedsTrust
        width: parent.width
        radius: AppTheme.r(8)
        color: AppTheme.panel
        text: root.page && root.page.previousFingerprint.length > 0
              ? Tr.text("trustNewAuthority", Tr.revision) : Tr.text("trustAuthority", Tr.revision)
        analyticsName: "Trust Service Authority"
        onClicked: root.page.trust()
    }

    CustomButton {
        id: checkButton
        objectName: "checkServiceButton"
        visible: root.serviceState !== ServicePageController.Found
        enabled: root.serviceState !== ServicePageController.Checking
        opacity: enabled ? 1 : 0.5
        width: parent.width
        color: AppTheme.accent
        radius: AppTheme.r(8)
        text: Tr.text("checkService", Tr.revision)
        analyticsName: "Check Service"
        onClicked: root.page.check()
    }

    CustomButton {
        id: useButton
        objectName: "useServiceButton"
        visible: root.serviceState === ServicePageController.Found
        width: parent.width
        color: AppTheme.accent
        radius: AppTheme.r(8)
        text: Tr.text("useThisService", Tr.revision)
        analyticsName: "Use Service"
        onClicked: root.page.use()
    }
}

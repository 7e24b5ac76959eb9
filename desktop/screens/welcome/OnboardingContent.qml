import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// One onboarding page: image, heading, the page dots, the e-mail button and
// the terms and privacy links.
Flickable {
    id: root
    component LinkStop: Item {
        id: stop
        property string document
        signal opened()
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.onReturnPressed: stop.opened()
        Keys.onEnterPressed: stop.opened()
        Keys.onSpacePressed: stop.opened()
        HintTip {
            text: stop.document
            shown: stop.activeFocus
            forKeyboard: true
        }
        FocusRing { radius: AppTheme.r(4) }
    }
    property int currentIndex: 0
    // The keyboard arrives on a page at its button.
    function focusMainAction() { mainAction.focusButton() }
    property string imagePath
    property string heading

    contentHeight: column.implicitHeight + AppTheme.r(32)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    // Scrolls only when the page is taller than the window; otherwise every
    // drag belongs to the pager.
    interactive: contentHeight > height

    Column {
        id: column
        y: Math.max(AppTheme.r(16), (root.height - implicitHeight) / 2)
        width: Math.min(root.width - 2 * AppTheme.r(24), AppTheme.r(440))
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: AppTheme.r(14)

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            height: ScreenUtil.height / 2
            width: height
            source: root.imagePath
            sourceSize.height: Math.ceil(height)
            fillMode: Image.PreserveAspectFit
        }

        HeadlineText {
            objectName: "onboardingHeading"
            width: parent.width
            text: root.heading
            fontSize: 20
            fontWeight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }

        Row {
            objectName: "pageIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: AppTheme.r(8)
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    objectName: "dot" + index
                    width: AppTheme.r(9)
                    height: width
                    radius: width / 2
                    color: index === root.currentIndex ? AppTheme.cta : AppTheme.lightGrey
                    Behavior on color { ColorAnimation { duration: 150 } }
                }
            }
        }

        CustomButton {
            id: mainAction
            objectName: "continueWithEmailButton"
            width: parent.width
            height: AppTheme.r(44)
            color: AppTheme.cta
            radius: height / 2
            iconPath: "assets/icons/email.svg"
            text: Tr.text("continueWithEmail", Tr.revision)
            analyticsName: "Continue with Email"
            onClicked: Controllers.mobileAuth.finishOnboarding()
        }

        Text {
            objectName: "policyLinks"
            Accessible.role: Accessible.StaticText
            Accessible.name: text.replace(/<[^>]*>/g, "")
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            color: AppTheme.lightGrey
            linkColor: AppTheme.white
            font: AppTextStyle.largeText(11)
            text: Tr.rich("byContinuingAgree", [Tr.text("termsAndConditions", Tr.revision),
                                                Tr.text("privacyPolicy", Tr.revision)], Tr.revision, ["terms", "privacy"])
            onLinkActivated: link => link === "terms" ? Dialogs.showTermsConditions() : Dialogs.showPrivacyPolicy()
            // The two links of the sentence as a reader's links, which it can
            // follow without a pointer.
            Item {
                anchors.fill: parent
                Accessible.role: Accessible.Link
                Accessible.name: Tr.text("termsAndConditions", Tr.revision)
                Accessible.onPressAction: Dialogs.showTermsConditions()
            }
            Item {
                anchors.fill: parent
                Accessible.role: Accessible.Link
                Accessible.name: Tr.text("privacyPolicy", Tr.revision)
                Accessible.onPressAction: Dialogs.showPrivacyPolicy()
            }
            HoverHandler {
                cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
            }

            // The two links from the keyboard: two Tab stops over the
            // sentence, each named by its tooltip, Enter or Space opening
            // its text. The mouse keeps using the links themselves.
            LinkStop {
                objectName: "termsLinkStop"
                document: Tr.text("termsAndConditions", Tr.revision)
                onOpened: Dialogs.showTermsConditions()
            }
            LinkStop {
                objectName: "privacyLinkStop"
                document: Tr.text("privacyPolicy", Tr.revision)
                onOpened: Dialogs.showPrivacyPolicy()
            }
        }
    }
}

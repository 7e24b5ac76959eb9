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
        // The reader's link too: one control for each document, followed
        // by its press action as Enter follows it.
        Accessible.role: Accessible.Link
        Accessible.name: stop.document
        Accessible.focusable: true
        Accessible.onPressAction: stop.opened()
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
    // Whether the page is in the window; a page out of it is left out of
    // a reader's tree (see the pager).
    property bool inView: true
    Accessible.role: Accessible.Pane
    Accessible.name: root.heading
    // Drawn nowhere while out of view anyway (the pager clips it); a
    // transparent page is one a reader is told is not showing.
    opacity: root.inView ? 1 : 0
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
            id: policyLinks
            objectName: "policyLinks"
            // Qt reads the sentence's own links as links a reader cannot
            // follow (they have no action), beside the two stops below that
            // it can: the sentence is read by the item inside it instead,
            // and the stops are its only links.
            Accessible.ignored: true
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
            HoverHandler {
                cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
            Item {
                anchors.fill: parent
                Accessible.role: Accessible.StaticText
                Accessible.name: policyLinks.text.replace(/<[^>]*>/g, "")
            }

            // The two links from the keyboard and for a reader: two Tab
            // stops over the sentence, each named by its document, Enter,
            // Space or a reader's press opening its text. The mouse keeps
            // using the links themselves.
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

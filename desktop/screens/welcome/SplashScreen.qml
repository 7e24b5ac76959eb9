import QtQuick
import Brivane.App

// The first screen of the very first start: the welcome image, the product
// line and the start button. The button and the arrow both replace this
// route with "/onboarding".
ScreenBase {
    id: root
    objectName: "splashScreen"

    readonly property string productLine: Tr.text("appProductLine", Tr.revision)

    function start() { Controllers.mobileAuth.finishSplash() }

    Column {
        anchors.fill: parent
        anchors.leftMargin: Math.max(AppTheme.r(24), (root.width - AppTheme.r(640)) / 2)
        anchors.rightMargin: anchors.leftMargin
        // Two parts spaced evenly over the height.
        topPadding: (root.height - image.height - bottomRow.height) / 3
        spacing: topPadding

        Image {
            id: image
            objectName: "welcomeImage"
            anchors.horizontalCenter: parent.horizontalCenter
            height: root.height / 2
            width: height
            source: "qrc:/assets/images/welcome.png"
            sourceSize.height: Math.ceil(height)
            fillMode: Image.PreserveAspectFit
        }

        Item {
            id: bottomRow
            width: parent.width
            height: Math.max(left.implicitHeight, arrow.height)

            Column {
                id: left
                anchors.left: parent.left
                anchors.right: arrow.left
                anchors.rightMargin: AppTheme.r(16)
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppTheme.r(10)

                Row {
                    spacing: AppTheme.r(4)
                    Text {
                        objectName: "productLine"
                        // The product's name is the first thing on the page.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: Tr.text("appName", Tr.revision)
                        // Machines without an emoji font draw the sparkle as an icon.
                        text: FontSupport.canDraw("✨") ? root.productLine : Tr.text("appName", Tr.revision)
                        color: AppTheme.secondary
                        font: AppTextStyle.largeText(15, Font.DemiBold)
                    }
                    TintedIcon {
                        visible: !FontSupport.canDraw("✨")
                        path: "ui/icons/sparkle.svg"
                        tint: AppTheme.secondary
                        size: AppTheme.sp(15)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                HeadlineText {
                    objectName: "splashHeadline"
                    width: parent.width
                    text: Tr.text("everythingYouNeedInPocket", Tr.revision)
                    fontSize: 20
                    fontWeight: Font.Bold
                }
                CustomButton {
                    objectName: "getStartedButton"
                    width: ScreenUtil.width * 0.3
                    color: AppTheme.cta
                    radius: AppTheme.r(8)
                    text: Tr.text("getStarted", Tr.revision)
                    analyticsName: "Get Started"
                    onClicked: root.start()
                }
            }

            Image {
                id: arrow
                objectName: "rightArrow"
                // The button beside it says and does the same: a reader meets
                // "Get Started" once.
                Accessible.ignored: true
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: AppTheme.r(56)
                height: width
                source: "qrc:/assets/images/right_arrow.png"
                sourceSize.width: 192
                fillMode: Image.PreserveAspectFit
                ClickArea {
                    objectName: "splashArrowArea"
                    hoverTint: false
                    // The button beside it is the keyboard's way; one Tab stop for one action.
                    activeFocusOnTab: false
                    repeatsAControl: true
                    toolTip: Tr.text("getStarted", Tr.revision)
                    onActivated: root.start()
                }
            }
        }
    }
}

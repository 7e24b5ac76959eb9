import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The common frame of the sign-in screens: an optional transparent app bar
// whose chevron goes back, and a centred column that scrolls.
ScreenBase {
    id: root
    property bool showBack: true
    default property alias fields: column.data
    readonly property MobileAuthController auth: Controllers.mobileAuth

    CustomAppBar {
        id: bar
        visible: root.showBack
        type: "withLeading"
        backgroundColor: "transparent"
        onLeadingTapped: Router.back()
    }

    ScreenFlickable {
        anchors.top: root.showBack ? bar.bottom : parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: Math.max(height, column.implicitHeight + 2 * AppTheme.r(24))

        Column {
            id: column
            width: Math.min(parent.width - 2 * AppTheme.r(24), AppTheme.r(300))
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(AppTheme.r(24), (parent.height - implicitHeight) / 2 - AppTheme.r(24))
            spacing: AppTheme.r(16)
        }
    }
}

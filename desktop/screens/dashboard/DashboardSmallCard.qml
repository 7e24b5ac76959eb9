import QtQuick
import Brivane.App

// A statistic: a title, an optional icon, a value in large bold type. A
// click runs `tapped`.
Rectangle {
    id: root
    property string title
    property string value
    property string iconPath
    property real iconWidth: 0
    property real iconHeight: 0
    property color cardColor: AppTheme.panel
    signal tapped()

    implicitHeight: Math.max(AppTheme.r(96), texts.implicitHeight + 2 * AppTheme.r(14))
    radius: AppTheme.r(10)
    color: cardColor
    // A card that does not act is read as its title and figure; one that
    // does is read through its click area, which has the keyboard focus.
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.value
    Accessible.ignored: root.clickable

    // Only a card whose click goes somewhere looks and acts like a button.
    property bool clickable: true
    ClickArea {
        objectName: "smallCardArea"
        enabled: root.clickable
        accessibleName: root.clickable ? root.title : ""
        accessibleDescription: root.value
        onActivated: root.tapped()
    }

    // The icon is decoration: a card too narrow for it beside the title and
    // the value leaves it out rather than drawing the text over it.
    readonly property real textRoom: width - 2 * AppTheme.r(14)
    readonly property bool iconFits: icon.width + AppTheme.r(8) + Math.max(title.implicitWidth, value.implicitWidth) <= textRoom
    TintedIcon {
        id: icon
        visible: (root.iconWidth > 0 || root.iconHeight > 0) && root.iconFits
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        path: root.iconPath
        tint: AppTheme.secondary
        size: Math.max(root.iconWidth, root.iconHeight) * AppTheme.scaleRadius * 0.6
        opacity: 0.8
    }

    Column {
        id: texts
        x: AppTheme.r(14)
        anchors.verticalCenter: parent.verticalCenter
        width: root.textRoom - (icon.visible ? icon.width + AppTheme.r(8) : 0)
        spacing: AppTheme.r(6)
        Text {
            id: title
            objectName: "smallCardTitle"
            width: parent.width
            text: root.title
            color: AppTheme.lightGrey
            font: AppTextStyle.largeText(12)
            // A narrow card takes a long title on a second line.
            wrapMode: Text.Wrap
        }
        Text {
            id: value
            objectName: "smallCardValue"
            width: parent.width
            text: root.value
            color: AppTheme.white
            font: AppTextStyle.largeText(22, Font.Bold)
            // A figure stays whole: in a narrow card it is drawn smaller.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: AppTheme.sp(12)
        }
    }
}

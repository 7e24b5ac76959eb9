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

    implicitHeight: AppTheme.r(96)
    radius: AppTheme.r(10)
    color: cardColor

    // Only a card whose click goes somewhere looks and acts like a button.
    property bool clickable: true
    ClickArea {
        objectName: "smallCardArea"
        enabled: root.clickable
        onActivated: root.tapped()
    }

    TintedIcon {
        visible: root.iconWidth > 0 || root.iconHeight > 0
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        path: root.iconPath
        tint: AppTheme.secondary
        size: Math.max(root.iconWidth, root.iconHeight) * AppTheme.scaleRadius * 0.6
        opacity: 0.8
    }

    Column {
        x: AppTheme.r(14)
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 2 * AppTheme.r(14)
        spacing: AppTheme.r(6)
        Text {
            objectName: "smallCardTitle"
            width: parent.width
            text: root.title
            color: AppTheme.lightGrey
            font: AppTextStyle.largeText(12)
            elide: Text.ElideRight
        }
        Text {
            objectName: "smallCardValue"
            text: root.value
            color: AppTheme.white
            font: AppTextStyle.largeText(22, Font.Bold)
        }
    }
}

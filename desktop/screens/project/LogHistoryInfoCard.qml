import QtQuick
import Brivane.App

// A figure of the logs tab: caption, the minutes, and the icon at the right.
Rectangle {
    id: root
    property string iconPath
    property string caption
    property string value

    height: AppTheme.r(64)
    radius: AppTheme.r(10)
    color: AppTheme.panel
    // Read as one text, the caption then the figure as shown.
    Accessible.role: Accessible.StaticText
    Accessible.name: root.caption + ": " + valueText.text
    Column {
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.r(12)
        anchors.right: icon.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.r(4)
        Text {
            text: root.caption
            color: AppTheme.mutedText
            font: AppTextStyle.largeText(12)
        }
        Text {
            id: valueText
            objectName: "infoValue"
            text: Tr.format("minutesValue", [root.value], Tr.revision)
            color: AppTheme.white
            font: AppTextStyle.largeText(18, Font.Bold)
        }
    }
    TintedIcon {
        id: icon
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        path: root.iconPath
        tint: AppTheme.accent
        size: AppTheme.r(24)
    }
}

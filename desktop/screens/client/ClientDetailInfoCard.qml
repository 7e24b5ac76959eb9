import QtQuick
import Brivane.App

// The e-mail or the phone of a client: a round icon, the caption, the value.
Rectangle {
    id: root
    property bool isEmail: true
    property string value

    width: parent ? parent.width : implicitWidth
    height: AppTheme.r(56)
    radius: AppTheme.r(10)
    color: AppTheme.panel

    Rectangle {
        id: badge
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        width: AppTheme.r(34)
        height: width
        radius: width / 2
        color: AppTheme.primary
        TintedIcon {
            anchors.centerIn: parent
            path: root.isEmail ? "assets/icons/email.svg" : "assets/icons/phone.svg"
            tint: AppTheme.accent
            size: AppTheme.r(18)
        }
    }
    Column {
        anchors.left: badge.right
        anchors.leftMargin: AppTheme.r(12)
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.r(2)
        Text {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            text: Tr.text(root.isEmail ? "email" : "whatsappPhone", Tr.revision)
            color: AppTheme.mutedText
            font: AppTextStyle.largeText(11)
        }
        Text {
            objectName: root.isEmail ? "emailValue" : "phoneValue"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            width: parent.width
            text: root.value
            color: AppTheme.white
            elide: Text.ElideRight
            font: AppTextStyle.largeText(14)
        }
    }
}

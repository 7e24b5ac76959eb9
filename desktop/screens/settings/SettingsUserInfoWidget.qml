import QtQuick
import Brivane.App

// The round logo with the greeting and, under it, the signed-in address.
Item {
    id: root
    property string greeting
    property string email

    implicitHeight: Math.max(logo.height, texts.implicitHeight)

    Rectangle {
        id: logo
        width: AppTheme.r(56)
        height: width
        radius: width / 2
        color: AppTheme.primary
        anchors.verticalCenter: parent.verticalCenter
        RoundImage {
            anchors.fill: parent
            source: "qrc:/assets/images/logo.svg"
        }
    }

    Column {
        id: texts
        anchors.left: logo.right
        anchors.leftMargin: AppTheme.r(14)
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.r(4)
        HeadlineText {
            objectName: "settingsGreeting"
            width: parent.width
            text: root.greeting
            fontSize: 16
            fontWeight: Font.Bold
            maxLines: 1
        }
        Paragraph {
            objectName: "settingsUserEmail"
            width: parent.width
            text: root.email
            fontSize: 13
            maxLines: 2
            wrapMode: Text.WrapAnywhere
        }
    }
}

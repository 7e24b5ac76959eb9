import QtQuick
import Brivane.App

// What a detail or edit screen shows when its record is not in the loaded
// list (deleted elsewhere, a stale link): the message and the way back.
Item {
    id: root
    property string message
    property string buttonText
    signal back()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - AppTheme.r(32), AppTheme.r(300))
        spacing: AppTheme.r(16)
        Paragraph {
            objectName: "recordMissingText"
            width: parent.width
            text: root.message
            fontSize: 14
            horizontalAlignment: Text.AlignHCenter
        }
        CustomButton {
            objectName: "recordMissingBack"
            anchors.horizontalCenter: parent.horizontalCenter
            color: AppTheme.accent
            radius: AppTheme.r(8)
            text: root.buttonText
            analyticsName: "Record Missing Back"
            onClicked: root.back()
        }
    }
}

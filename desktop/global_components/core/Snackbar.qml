import QtQuick
import Brivane.App

// The transient notice at the bottom of the window.
Rectangle {
    id: root
    objectName: "snackbar"
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: AppTheme.r(24)
    width: Math.min(parent.width - AppTheme.r(32), Math.max(column.implicitWidth + AppTheme.r(32), AppTheme.r(260)))
    height: column.implicitHeight + AppTheme.r(20)
    radius: AppTheme.r(8)
    color: AppTheme.panel
    border.color: AppTheme.accent
    border.width: 1
    visible: opacity > 0
    // Announced as it appears: a reader says an alert when it is shown.
    // Once faded out it leaves the tree altogether (a hidden alert with the
    // last notice's words would still be met by a reader going back over
    // the window). It rejoins the tree as it starts to fade in, before it
    // shows, so the showing is still announced.
    Accessible.ignored: !Dialogs.snackbarVisible && root.opacity === 0
    Accessible.role: Accessible.AlertMessage
    Accessible.name: Dialogs.snackbarTitle.length > 0 ? Dialogs.snackbarTitle : Dialogs.snackbarMessage
    Accessible.description: Dialogs.snackbarTitle.length > 0 ? Dialogs.snackbarMessage : ""
    opacity: Dialogs.snackbarVisible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - AppTheme.r(32)
        spacing: AppTheme.r(2)
        Text {
            width: parent.width
            text: Dialogs.snackbarTitle
            visible: text.length > 0
            color: AppTheme.white
            font: AppTextStyle.largeText(13, Font.Bold)
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: Dialogs.snackbarMessage
            color: AppTheme.lightGrey
            font: AppTextStyle.largeText(12)
            wrapMode: Text.Wrap
        }
    }
}

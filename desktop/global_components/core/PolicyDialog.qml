import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// Terms and conditions or privacy policy: a white dialog whose text
// scrolls, closed by its one "close" button.
Rectangle {
    id: root
    property DialogHandle handle
    property real availableWidth: parent ? parent.width : 400
    property real availableHeight: parent ? parent.height : 400
    readonly property real margin: AppTheme.r(16)

    width: Math.min(Math.max(availableWidth * 0.5, AppTheme.r(300)), availableWidth - 2 * margin)
    height: availableHeight * 0.8
    radius: AppTheme.r(12)
    color: "#FFFFFF"

    MouseArea {
        // Only keeps clicks from reaching what lies behind; not a control.
        readonly property bool blocksClicks: true
        anchors.fill: parent
    }

    Text {
        id: title
        objectName: "dialogTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: root.margin
        text: root.handle ? root.handle.title : ""
        color: "#15171C"
        font: AppTextStyle.largeText(17, Font.Bold)
        wrapMode: Text.Wrap
    }

    Flickable {
        id: scroller
        anchors.top: title.bottom
        anchors.topMargin: AppTheme.r(10)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: close.top
        anchors.leftMargin: root.margin
        anchors.rightMargin: root.margin
        anchors.bottomMargin: AppTheme.r(10)
        contentHeight: legal.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Text {
            id: legal
            objectName: "dialogMessage"
            width: scroller.width - AppTheme.r(8)
            text: root.handle ? root.handle.contentText : ""
            color: "#2B2F38"
            font: AppTextStyle.largeText(12)
            wrapMode: Text.Wrap
            lineHeight: 1.25
        }
    }

    Button {
        id: close
        objectName: "dialogConfirm"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.margin
        flat: true
        text: root.handle ? root.handle.confirmText : ""
        font: AppTextStyle.largeText(13, Font.Bold)
        contentItem: Text {
            text: close.text
            font: close.font
            color: AppTheme.cta
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: AppTheme.r(6)
            color: close.down ? "#E6ECFB" : (close.hovered ? "#F0F3FC" : "transparent")
            border.width: close.visualFocus ? AppTheme.focusWidth : 0
            border.color: AppTheme.cta
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        onClicked: Dialogs.closeDialog()
    }
}

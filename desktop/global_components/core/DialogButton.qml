import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// Outlined text button with fully rounded ends and a bold accent label.
Button {
    id: control
    height: AppTheme.r(38)
    implicitWidth: label.implicitWidth + AppTheme.r(32)
    font: AppTextStyle.largeText(13, Font.Bold)
    Accessible.name: text
    // Qt's own press action of a button does not reach clicked() here.
    Accessible.onPressAction: control.clicked()
    contentItem: Text {
        id: label
        text: control.text
        font: control.font
        color: AppTheme.accent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: height / 2
        color: control.down ? Qt.rgba(0.19, 0.74, 0.59, 0.18) : (control.hovered ? Qt.rgba(0.19, 0.74, 0.59, 0.08) : "transparent")
        border.width: control.visualFocus ? AppTheme.focusWidth : 1.5
        border.color: control.visualFocus ? AppTheme.focus : AppTheme.accent
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    // Enter on the focused button is its click, as Space is.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}

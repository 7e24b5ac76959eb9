import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The theme's tooltip: light text on the panel colour with a thin border,
// over the item it names. Shown while `shown`, at once for the keyboard and
// after a short rest for the pointer.
ToolTip {
    id: tip
    property bool shown: false
    property bool forKeyboard: false
    visible: shown && text.length > 0
    delay: forKeyboard ? 0 : 500
    padding: AppTheme.r(6)
    font: AppTextStyle.largeText(12)
    contentItem: Text {
        text: tip.text
        font: tip.font
        color: AppTheme.white
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: AppTheme.panel
        radius: AppTheme.r(4)
        border.width: 1
        border.color: "#4A5263"
    }
}

import QtQuick
import Brivane.App

// An icon on a fully rounded background; a tap, or Enter / Space while it
// has the focus, emits clicked(). It has no text, so it says what it does
// in its tooltip.
Rectangle {
    id: root
    property string iconPath
    property string toolTip
    property color iconColor: AppTheme.white
    property real size: AppTheme.r(36)
    // What a screen reader says for the icon; callers name what it acts on.
    property string name: iconPath.indexOf("delete") >= 0 ? Tr.text("delete", Tr.revision)
                        : iconPath.indexOf("edit") >= 0 ? Tr.text("edit", Tr.revision)
                        : iconPath.indexOf("add") >= 0 ? Tr.text("add", Tr.revision)
                        : iconPath.indexOf("keyboard_hide") >= 0 ? Tr.text("hideKeyboard", Tr.revision) : ""
    signal clicked()

    // The click area inside, which takes the keyboard focus, is the
    // reader's button (see ClickArea).

    width: size
    height: size
    radius: size / 2
    color: AppTheme.accent
    opacity: area.pressed ? 0.8 : 1.0

    TintedIcon {
        anchors.centerIn: parent
        path: root.iconPath
        tint: root.iconColor
        size: root.size * 0.55
    }
    ClickArea {
        id: area
        objectName: "circleButtonArea"
        toolTip: root.toolTip
        accessibleName: root.name.length > 0 ? root.name : root.toolTip
        onActivated: root.clicked()
    }
}

import QtQuick
import Brivane.App

// An icon on a fully rounded background; a tap emits clicked().
Rectangle {
    id: root
    property string iconPath
    property color iconColor: AppTheme.white
    property real size: AppTheme.r(36)
    signal clicked()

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
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}

import QtQuick
import Brivane.App

// The timer card's small button: an icon and a white label in a dark pill,
// with a pointing hand over it. It has no disabled state.
Rectangle {
    id: root
    property string text
    property string iconPath
    signal tapped()

    implicitWidth: row.implicitWidth + AppTheme.r(24)
    implicitHeight: AppTheme.r(34)
    radius: height / 2
    color: mouse.containsMouse || mouse.activeFocus ? "#3A3F4B" : "#1E2129"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: AppTheme.r(6)
        TintedIcon {
            objectName: "trackerButtonIcon"
            path: root.iconPath
            tint: AppTheme.white
            size: AppTheme.r(14)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "trackerButtonLabel"
            text: root.text
            color: AppTheme.white
            font: AppTextStyle.largeText(12, Font.DemiBold)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    ClickArea {
        id: mouse
        objectName: "trackerButtonArea"
        hoverTint: false
        // The pill's Tab stop, so the reader's button, named by its label.
        accessibleName: root.text
        onActivated: root.tapped()
    }
}

import QtQuick
import Brivane.App

// One figure of the report's totals: a caption and its value.
Rectangle {
    id: root
    property string title
    property string value
    property bool accent: false

    implicitHeight: AppTheme.r(64)
    radius: AppTheme.r(10)
    color: root.accent ? AppTheme.primary : AppTheme.panel

    Column {
        x: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 2 * AppTheme.r(12)
        spacing: AppTheme.r(4)
        Paragraph {
            width: parent.width
            text: root.title
            color: AppTheme.mutedText
            fontSize: 11
            maxLines: 1
        }
        Paragraph {
            objectName: "value"
            width: parent.width
            text: root.value
            color: root.accent ? AppTheme.accent : AppTheme.white
            fontSize: 17
            fontWeight: Font.Bold
            maxLines: 1
        }
    }
}

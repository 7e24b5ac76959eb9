import QtQuick
import Brivane.App

// What this program is: version and build, the service it talks to, and
// its licence.
Rectangle {
    id: root
    property var lines: []

    radius: AppTheme.r(10)
    color: AppTheme.panel
    implicitHeight: column.implicitHeight + 2 * AppTheme.r(12)

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppTheme.r(12)
        spacing: AppTheme.r(4)
        HeadlineText {
            width: parent.width
            text: Tr.text("aboutTitle", Tr.revision)
            fontSize: 13
            fontWeight: Font.Bold
            maxLines: 1
        }
        ListView {
            objectName: "aboutLines"
            width: parent.width
            height: contentHeight
            interactive: false
            model: root.lines
            delegate: Paragraph {
                required property string modelData
                width: ListView.view.width
                text: modelData
                fontSize: 11
                color: AppTheme.mutedText
                maxLines: 2
                wrapMode: Text.WrapAnywhere
            }
        }
    }
}

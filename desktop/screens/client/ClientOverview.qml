import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The client's first tab: avatar and name, e-mail and phone, and the note,
// all as the service stored them (edits are made on the edit form).
ScreenFlickable {
    id: root
    property ClientPageController page
    readonly property var client: page ? page.targetClient : ({})
    contentHeight: column.implicitHeight + AppTheme.r(24)

    Column {
        id: column
        // A readable width in the middle of a very wide window, as the lists are.
        width: AppTheme.readable(root.width - 2 * AppTheme.r(16))
        x: (root.width - width) / 2
        y: AppTheme.r(12)
        spacing: AppTheme.r(12)

        Row {
            width: parent.width
            spacing: AppTheme.r(12)
            Rectangle {
                id: avatar
                width: AppTheme.r(48)
                height: width
                radius: width / 2
                color: AppTheme.primary
                visible: (root.client.initials || "").length > 0
                Text {
                    readonly property bool decorative: true
                    anchors.centerIn: parent
                    text: root.client.initials || ""
                    color: AppTheme.white
                    font: AppTextStyle.largeText(16, Font.Bold)
                }
            }
            HeadlineText {
                objectName: "clientName"
                width: parent.width - avatar.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: root.client.name || ""
                fontSize: 18
                fontWeight: Font.Bold
                maxLines: 2
            }
        }
        ClientDetailInfoCard { isEmail: true; value: root.client.emailText || "-" }
        ClientDetailInfoCard { isEmail: false; value: root.client.phoneText || "-" }
        Rectangle { width: parent.width; height: 1; color: "#3A4150" }
        HeadlineText {
            text: Tr.text("note", Tr.revision)
            fontSize: 15
            fontWeight: Font.Bold
        }
        Rectangle {
            objectName: "clientNoteField"
            readonly property string text: root.client.privateNote || ""
            width: parent.width
            height: note.implicitHeight + 2 * AppTheme.r(9)
            color: AppTheme.inputFill
            radius: AppTheme.r(4)
            Text {
                id: note
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                x: AppTheme.r(9)
                y: AppTheme.r(9)
                width: parent.width - 2 * AppTheme.r(9)
                text: parent.text.length > 0 ? parent.text : "-"
                color: parent.text.length > 0 ? AppTheme.white : AppTheme.mutedText
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font: AppTextStyle.largeText(14)
            }
        }
    }
}

import QtQuick
import Brivane.App

// One client: initials, name, how many projects it has; delete and edit.
// A tap (or Enter) opens the client; Delete on the focused card asks to
// delete it; its context menu opens, edits or deletes it.
ListCardElement {
    id: card
    objectName: "clientCard"
    property ClientPageController page
    property var clientId: -1
    property string name
    property string initials
    property int projectCount: 0

    avatarText: initials
    title: name
    subtitle: Tr.format("projectCount", [projectCount], Tr.revision)
    editable: true
    deletable: true
    onTapped: page.openDetail(clientId)
    onEditRequested: page.openEdit(clientId)
    onDeleteRequested: page.askDelete(clientId)

    // The actions, at the right end of the card.
    Row {
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.r(6)
        CircleButton {
            objectName: "deleteClientButton"
            name: Tr.text("clientDelete", Tr.revision)
            iconPath: "assets/icons/delete.svg"
            color: AppTheme.primary
            iconColor: AppTheme.outcome
            size: AppTheme.r(30)
            toolTip: Tr.text("clientDelete", Tr.revision)
            onClicked: card.page.askDelete(card.clientId)
        }
        CircleButton {
            objectName: "editClientButton"
            name: Tr.text("editClient", Tr.revision)
            iconPath: "assets/icons/edit.svg"
            color: AppTheme.primary
            size: AppTheme.r(30)
            toolTip: Tr.text("editClient", Tr.revision)
            onClicked: card.page.openEdit(card.clientId)
        }
    }
}

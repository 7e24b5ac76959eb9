import QtQuick
import Brivane.App

// One client: initials, name, how many projects it has; delete and edit.
// A tap opens the client; Delete on the focused card asks to delete it.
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
    activeFocusOnTab: true
    border.width: activeFocus ? 2 : 0
    border.color: AppTheme.accent
    onTapped: page.openDetail(clientId)
    Keys.onDeletePressed: page.askDelete(clientId)
    Keys.onReturnPressed: page.openDetail(clientId)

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
            onClicked: card.page.askDelete(card.clientId)
        }
        CircleButton {
            objectName: "editClientButton"
            name: Tr.text("editClient", Tr.revision)
            iconPath: "assets/icons/edit.svg"
            color: AppTheme.primary
            size: AppTheme.r(30)
            onClicked: card.page.openEdit(card.clientId)
        }
    }
}

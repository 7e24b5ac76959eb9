import QtQuick
import Brivane.App

// One project: the client's initials (none without a client name), the
// name over the client's name, the amount lines, and delete, edit and, for
// Active projects, finish. Passive projects are tinted blue. A tap opens
// the project (so does Enter); Delete on the focused card asks to delete
// it; its context menu opens, edits, deletes or finishes it.
ListCardElement {
    id: card
    objectName: "projectCard"
    property ProjectPageController page
    // The row of a project list model (roles of the project card).
    property var row
    readonly property var projectId: row ? row.projectId : -1
    readonly property bool active: row ? row.active : true

    avatarText: row && row.initials ? row.initials : ""
    title: row && row.name ? row.name : ""
    subtitle: row && row.clientNameText ? row.clientNameText : ""
    accessibleDescription: [subtitle, row && row.amountLine ? row.amountLine : "",
                            row && row.amountKindKey ? Tr.text(row.amountKindKey, Tr.revision) : ""]
                           .filter(part => part.length > 0).join(", ")
    cardColor: active ? AppTheme.panel : Qt.rgba(0.14, 0.42, 0.99, 0.6)
    editable: true
    deletable: true
    extraMenuEntries: card.active ? [{name: "menuFinish", text: Tr.text("tipFinishProject", Tr.revision),
                                      run: () => card.page.finishProject(card.projectId)}] : []
    onTapped: page.openDetail(projectId)
    onEditRequested: page.openEdit(projectId)
    onDeleteRequested: page.askDelete(projectId)

    // The amount lines and the actions, at the right end of the card.
    Row {
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.r(6)
        Column {
            width: AppTheme.r(100)
            anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.r(2)
        Text {
            objectName: "amountLine"
            width: parent.width
            visible: text.length > 0
            text: card.row && card.row.amountLine ? card.row.amountLine : ""
            color: AppTheme.white
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
            font: AppTextStyle.largeText(14, Font.Bold)
        }
        Text {
            objectName: "amountKind"
            width: parent.width
            visible: text.length > 0
            readonly property string key: card.row && card.row.amountKindKey ? card.row.amountKindKey : ""
            text: key.length > 0 ? Tr.text(key, Tr.revision) : ""
            color: AppTheme.lightGrey
            horizontalAlignment: Text.AlignRight
            font: AppTextStyle.largeText(11)
        }
    }

        CircleButton {
            objectName: "deleteProjectButton"
            name: Tr.text("deleteProject", Tr.revision)
            iconPath: "assets/icons/delete.svg"
            color: AppTheme.primary
            iconColor: AppTheme.outcome
            size: AppTheme.r(30)
            toolTip: Tr.text("deleteProject", Tr.revision)
            onClicked: card.page.askDelete(card.projectId)
        }
        CircleButton {
            objectName: "editProjectButton"
            name: Tr.text("editProject", Tr.revision)
            iconPath: "assets/icons/edit.svg"
            color: AppTheme.primary
            size: AppTheme.r(30)
            toolTip: Tr.text("editProject", Tr.revision)
            onClicked: card.page.openEdit(card.projectId)
        }
        CircleButton {
            objectName: "finishProjectButton"
            name: Tr.text("finishProject", Tr.revision)
            visible: card.active
            iconPath: "ui/icons/check.svg"
            color: AppTheme.primary
            iconColor: AppTheme.accent
            size: AppTheme.r(30)
            toolTip: Tr.text("tipFinishProject", Tr.revision)
            onClicked: card.page.finishProject(card.projectId)
        }
    }
}

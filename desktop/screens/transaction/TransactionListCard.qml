import QtQuick
import Brivane.App

// One transaction: title, signed amount (red below zero), project, date and
// status; delete (asks first) and edit.
ListCardElement {
    id: root
    objectName: "transactionCard"
    property TransactionPageController page: null
    property var transactionId
    property string name
    property string priceText
    property bool negative: false
    property var projectId
    property string dateText
    property string status

    title: root.name
    extraColumnWidth: AppTheme.r(150)
    extraColumn: Component {
        Text {
            objectName: "transactionAmount"
            horizontalAlignment: Text.AlignRight
            text: root.priceText
            color: root.negative ? AppTheme.outcome : AppTheme.income
            font: AppTextStyle.largeText(17, Font.Bold)
        }
    }
    subtitle: " "
    accessibleDescription: [root.priceText, root.page ? root.page.projectName(root.projectId, root.page.projectsRevision) : "",
                            root.dateText, root.page ? root.page.statusLabel(root.status, Tr.revision) : ""]
                           .filter(part => part.length > 0).join(", ")
    tags: []
    // A transaction opens nowhere; its menu edits or deletes it.
    openable: false
    editable: true
    deletable: true
    onEditRequested: root.page.openEdit(root.transactionId)
    onDeleteRequested: root.page.confirmDelete(root.transactionId)
    actions: [
        CircleButton {
            objectName: "deleteTransactionButton"
            name: Tr.text("deleteTransaction", Tr.revision)
            iconPath: "assets/icons/delete.svg"
            color: AppTheme.outcome
            toolTip: Tr.text("tipDeleteTransaction", Tr.revision)
            onClicked: root.page.confirmDelete(root.transactionId)
        },
        CircleButton {
            objectName: "editTransactionButton"
            name: Tr.text("editTransaction", Tr.revision)
            iconPath: "assets/icons/edit.svg"
            color: "#E8943A"
            toolTip: Tr.text("tipEditTransaction", Tr.revision)
            onClicked: root.page.openEdit(root.transactionId)
        }
    ]
    onTapped: console.debug("On Clicked")

    // Project, date and status under the title.
    Row {
        parent: root
        x: AppTheme.r(12)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: AppTheme.r(10)
        spacing: AppTheme.r(18)
        Detail {
            objectName: "transactionProject"
            iconPath: "assets/icons/projects.svg"
            text: root.page ? root.page.projectName(root.projectId, root.page.projectsRevision) : ""
        }
        Detail {
            objectName: "transactionDate"
            iconPath: "assets/icons/calendar-2.svg"
            text: root.dateText
        }
        Detail {
            objectName: "transactionStatus"
            text: root.page ? root.page.statusLabel(root.status, Tr.revision) : ""
        }
    }

    component Detail: Row {
        property string iconPath
        property string text
        spacing: AppTheme.r(5)
        TintedIcon {
            visible: parent.iconPath.length > 0
            path: parent.iconPath
            size: AppTheme.r(13)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: parent.text
            color: AppTheme.lightGrey
            font: AppTextStyle.largeText(12)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}

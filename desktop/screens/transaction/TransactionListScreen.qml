import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/transaction_list": every transaction, newest first. Ctrl+N adds one,
// Escape goes back to the dashboard.
ScreenBase {
    id: root
    objectName: "transactionListScreen"
    readonly property TransactionPageController page: Controllers.transactionPage(root.routeKey)

    Shortcut {
        sequence: "Ctrl+N"
        enabled: root.current
        onActivated: root.page.addTransaction()
    }
    handlesEscape: true
    onEscapePressed: root.page.backToDashboard()
    reloadKinds: ["transactions", "projects"]

    MainLayout {
        anchors.fill: parent
        navigation: true
        routeKey: root.routeKey
        appBar: Component {
            CustomAppBar {
                type: "withLeading"
                title: Tr.text("transactionList", Tr.revision)
                onLeadingTapped: root.page.backToDashboard()
            }
        }
        floatingActionButton: Component {
            CircleButton {
                objectName: "addTransactionButton"
                name: Tr.text("addTransaction", Tr.revision)
                size: AppTheme.r(48)
                iconPath: "assets/icons/add.svg"
                toolTip: Tr.text("addTransaction", Tr.revision)
                onClicked: root.page.addTransaction()
            }
        }

        ScreenListView {
            id: list
            objectName: "transactionListView"
            anchors.fill: parent
            anchors.margins: AppTheme.r(16)
            spacing: AppTheme.r(10)
            model: root.page ? root.page.transactions : null
            delegate: TransactionListCard {
                // Clear of the scroll bar, at most a readable width, centred.
                width: AppTheme.readable(list.width - AppTheme.r(8))
                x: (list.width - AppTheme.r(8) - width) / 2
                page: root.page
                transactionId: model.transactionId
                name: model.name || ""
                priceText: model.priceText || ""
                negative: model.price < 0
                projectId: model.projectId
                dateText: model.dateText || ""
                status: model.status || ""
            }
            footer: Item { width: 1; height: AppTheme.r(70) }

            Paragraph {
                objectName: "emptyTransactions"
                anchors.centerIn: parent
                visible: list.count === 0
                text: Tr.text("noTransactionsYet", Tr.revision)
                fontSize: 14
            }
        }
    }
}

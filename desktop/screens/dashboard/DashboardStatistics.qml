import QtQuick
import Brivane.App

// Active projects, clients and transactions, each a click away from its list.
Row {
    id: root
    property DashboardPageController page: null
    readonly property real cardWidth: (width - 2 * spacing) / 3
    width: parent ? parent.width : implicitWidth
    spacing: AppTheme.r(14)

    DashboardSmallCard {
        objectName: "projectsCard"
        width: root.cardWidth
        readonly property int count: root.page ? root.page.activeProjectCount : 0
        title: Tr.text(count <= 1 ? "project" : "projects", Tr.revision)
        value: count
        iconPath: "assets/icons/project.svg"
        iconWidth: 70
        iconHeight: 70
        onTapped: root.page.openProjects()
    }
    DashboardSmallCard {
        objectName: "clientsCard"
        width: root.cardWidth
        readonly property int count: root.page ? root.page.clientCount : 0
        title: Tr.text(count <= 1 ? "client" : "clients", Tr.revision)
        value: count
        iconPath: "assets/icons/customer.svg"
        iconWidth: 70
        iconHeight: 70
        onTapped: root.page.openClients()
    }
    DashboardSmallCard {
        objectName: "transactionsCard"
        width: root.cardWidth
        readonly property int count: root.page ? root.page.transactionCount : 0
        title: Tr.text(count <= 1 ? "transaction" : "transactions", Tr.revision)
        value: count
        iconPath: "assets/icons/wallet.svg"
        iconWidth: 70
        iconHeight: 70
        onTapped: root.page.openTransactions()
    }
}

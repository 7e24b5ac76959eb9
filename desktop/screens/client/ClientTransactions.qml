import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The client's third tab: the transactions of its projects. Opening the tab
// fills the transaction controller's per-client list.
ScreenListView {
    id: root
    property ClientPageController page
    spacing: AppTheme.r(8)
    topMargin: AppTheme.r(12)
    model: page ? page.clientTransactions : null
    Component.onCompleted: if (page) page.loadTransactions()
    delegate: TransactionHistoryCardWidget {
        required property var model
        width: AppTheme.readable(ListView.view.width - 2 * AppTheme.r(16))
        x: (ListView.view.width - width) / 2
        row: model
    }
}

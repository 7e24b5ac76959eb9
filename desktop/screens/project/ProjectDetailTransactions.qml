import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The project's third tab: its transactions.
ScreenListView {
    id: root
    property ProjectPageController page
    spacing: AppTheme.r(8)
    topMargin: AppTheme.r(12)
    model: page ? page.projectTransactions : null
    delegate: TransactionHistoryCardWidget {
        required property var model
        width: AppTheme.readable(ListView.view.width - 2 * AppTheme.r(16))
        x: (ListView.view.width - width) / 2
        row: model
    }
}

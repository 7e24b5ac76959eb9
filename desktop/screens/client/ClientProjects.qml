import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The client's second tab: its projects as project cards.
ScreenListView {
    id: root
    property ClientPageController page
    property ProjectPageController projectPage
    spacing: AppTheme.r(8)
    topMargin: AppTheme.r(12)
    model: page ? page.clientProjectsModel : null
    delegate: ProjectListCard {
        required property var model
        width: AppTheme.readable(ListView.view.width - 2 * AppTheme.r(16))
        x: (ListView.view.width - width) / 2
        page: root.projectPage
        row: model
    }
}

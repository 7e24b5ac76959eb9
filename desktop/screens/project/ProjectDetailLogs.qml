import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The project's second tab: total and last-7-days minutes, then its logs.
ScreenListView {
    id: root
    property ProjectPageController page
    spacing: AppTheme.r(6)
    model: page ? page.projectLogs : null
    header: Row {
        width: AppTheme.readable(root.width - 2 * AppTheme.r(16))
        x: (root.width - width) / 2
        topPadding: AppTheme.r(12)
        bottomPadding: AppTheme.r(12)
        spacing: AppTheme.r(12)
        LogHistoryInfoCard {
            objectName: "totalMinutesCard"
            width: (parent.width - parent.spacing) / 2
            iconPath: "assets/icons/watch.svg"
            caption: Tr.text("total", Tr.revision)
            value: root.page ? root.page.totalMinutes : ""
        }
        LogHistoryInfoCard {
            objectName: "last7DaysCard"
            width: (parent.width - parent.spacing) / 2
            iconPath: "assets/icons/calendar.svg"
            caption: Tr.text("last7Days", Tr.revision)
            value: root.page ? root.page.last7DaysMinutes : ""
        }
    }
    delegate: LogHistoryCardWidget {
        required property var model
        width: AppTheme.readable(ListView.view.width - 2 * AppTheme.r(16))
        x: (ListView.view.width - width) / 2
        row: model
        page: root.page
    }
}

import QtQuick
import Brivane.App

// Paid income and outcome per month (the chosen currency) and the hours
// logged per week, side by side. Built by the dashboard after its first
// frame; drawn with plain Qt Quick items (BarChart), so the dashboard needs
// no chart library.
Row {
    id: root
    objectName: "dashboardCharts"
    property DashboardPageController page: null
    readonly property var months: page ? page.monthlyFlow : []
    readonly property var weeks: page ? page.weeklyHours : []
    width: parent ? parent.width : implicitWidth
    height: AppTheme.r(230)
    spacing: AppTheme.r(14)

    function column(list, key) { return list.map(entry => entry[key]) }

    Rectangle {
        width: (root.width - root.spacing) * 0.6
        height: root.height
        radius: AppTheme.r(10)
        color: AppTheme.panel
        BarChart {
            objectName: "monthlyFlowChart"
            anchors.fill: parent
            title: Tr.text("monthlyFlowTitle", Tr.revision)
            categories: root.column(root.months, "label")
            maxValue: root.page && root.page.monthlyFlowMax > 0 ? root.page.monthlyFlowMax * 1.1 : 1
            decimals: 0
            categoryFontSize: 9
            sets: [
                BarChartSet {
                    objectName: "incomeSet"
                    label: Tr.text("income", Tr.revision)
                    color: AppTheme.income
                    values: root.column(root.months, "income")
                },
                BarChartSet {
                    objectName: "outcomeSet"
                    label: Tr.text("outcome", Tr.revision)
                    color: AppTheme.outcome
                    values: root.column(root.months, "outcome")
                }
            ]
        }
    }

    Rectangle {
        width: (root.width - root.spacing) * 0.4
        height: root.height
        radius: AppTheme.r(10)
        color: AppTheme.panel
        BarChart {
            objectName: "weeklyHoursChart"
            anchors.fill: parent
            title: Tr.text("weeklyHoursTitle", Tr.revision)
            legendVisible: false
            categories: root.column(root.weeks, "label")
            // At least an hour: a few minutes' bar over an axis of tenths
            // would label every tick "0.0".
            maxValue: root.page ? Math.max(1, root.page.weeklyHoursMax * 1.1) : 1
            tickCount: 6
            decimals: 1
            categoryFontSize: 8
            // Twelve dates in a narrow card: turned, they fit whole.
            categoryAngle: -45
            sets: [
                BarChartSet {
                    objectName: "hoursSet"
                    label: Tr.text("hoursShort", Tr.revision)
                    color: AppTheme.accent
                    values: root.column(root.weeks, "hours")
                }
            ]
        }
    }
}

import QtQuick
import QtCharts
import Brivane.App

// Paid income and outcome per month (the chosen currency) and the hours
// logged per week, side by side. Built by the dashboard after its first
// frame.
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
        ChartView {
            id: flowChart
            objectName: "monthlyFlowChart"
            anchors.fill: parent
            title: Tr.text("monthlyFlowTitle", Tr.revision)
            titleColor: AppTheme.white
            titleFont: AppTextStyle.largeText(12)
            backgroundColor: "transparent"
            legend.labelColor: AppTheme.lightGrey
            legend.font.pixelSize: AppTheme.sp(10)
            antialiasing: true
            BarSeries {
                id: flowSeries
                objectName: "monthlyFlowSeries"
                axisX: BarCategoryAxis {
                    categories: root.column(root.months, "label")
                    labelsColor: AppTheme.lightGrey
                    labelsFont.pixelSize: AppTheme.sp(9)
                    // Twelve month names in a narrow card: shown whole
                    // ("Tem", not "Te...") rather than cut.
                    truncateLabels: false
                    gridVisible: false
                }
                axisY: ValueAxis {
                    min: 0
                    max: root.page && root.page.monthlyFlowMax > 0 ? root.page.monthlyFlowMax * 1.1 : 1
                    labelsColor: AppTheme.lightGrey
                    labelsFont.pixelSize: AppTheme.sp(9)
                    labelFormat: "%.0f"
                    gridLineColor: "#3A3F4B"
                }
                BarSet {
                    objectName: "incomeSet"
                    label: Tr.text("income", Tr.revision)
                    color: AppTheme.income
                    borderColor: AppTheme.income
                    values: root.column(root.months, "income")
                }
                BarSet {
                    objectName: "outcomeSet"
                    label: Tr.text("outcome", Tr.revision)
                    color: AppTheme.outcome
                    borderColor: AppTheme.outcome
                    values: root.column(root.months, "outcome")
                }
            }
        }
    }

    Rectangle {
        width: (root.width - root.spacing) * 0.4
        height: root.height
        radius: AppTheme.r(10)
        color: AppTheme.panel
        ChartView {
            objectName: "weeklyHoursChart"
            anchors.fill: parent
            title: Tr.text("weeklyHoursTitle", Tr.revision)
            titleColor: AppTheme.white
            titleFont: AppTextStyle.largeText(12)
            backgroundColor: "transparent"
            legend.visible: false
            antialiasing: true
            BarSeries {
                axisX: BarCategoryAxis {
                    categories: root.column(root.weeks, "label")
                    labelsColor: AppTheme.lightGrey
                    labelsFont.pixelSize: AppTheme.sp(8)
                    labelsAngle: -45
                    // Twelve dates in a narrow card: turned, they fit whole.
                    truncateLabels: false
                    gridVisible: false
                }
                axisY: ValueAxis {
                    min: 0
                    // At least an hour: a few minutes' bar over an axis of
                    // tenths would label every tick "0.0".
                    max: root.page ? Math.max(1, root.page.weeklyHoursMax * 1.1) : 1
                    tickCount: 6
                    labelsColor: AppTheme.lightGrey
                    labelsFont.pixelSize: AppTheme.sp(9)
                    labelFormat: "%.1f"
                    gridLineColor: "#3A3F4B"
                }
                BarSet {
                    objectName: "hoursSet"
                    label: Tr.text("hoursShort", Tr.revision)
                    color: AppTheme.accent
                    borderColor: AppTheme.accent
                    values: root.column(root.weeks, "hours")
                }
            }
        }
    }
}

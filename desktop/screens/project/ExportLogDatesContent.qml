import QtQuick
import Brivane.App

// The export dialog's middle: the first and the last day of the work logs
// to export. The dates shown are the page controller's export dates, which
// the next export proposes again.
Column {
    id: root
    property var page
    property string startLabel
    property string endLabel
    property var startDate
    property var endDate

    width: parent ? parent.width : implicitWidth
    spacing: AppTheme.r(12)

    CustomDatepicker {
        objectName: "exportStartDate"
        label: root.startLabel
        date: root.page ? root.page.exportStartDate : root.startDate
        onChanged: picked => { if (root.page) root.page.exportStartDate = picked }
    }
    CustomDatepicker {
        objectName: "exportEndDate"
        label: root.endLabel
        date: root.page ? root.page.exportEndDate : root.endDate
        onChanged: picked => { if (root.page) root.page.exportEndDate = picked }
    }
}

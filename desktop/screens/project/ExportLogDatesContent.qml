import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The export dialog's middle: the first and the last day of the work logs
// to export. The dates shown are the page controller's export dates, which
// the next export proposes again. Under them: the export under way, or why
// the last one gave no file.
Column {
    id: root
    property ProjectPageController page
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

    readonly property WorkLogExport exporter: root.page ? root.page.logExport : null

    Row {
        objectName: "exportBusy"
        visible: root.exporter !== null && root.exporter.busy
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: AppTheme.r(8)
        BusyIndicator {
            width: AppTheme.r(22)
            height: width
            running: parent.visible
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: Tr.text("exportingLogs", Tr.revision)
            color: AppTheme.lightGrey
            font: AppTextStyle.largeText(12)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Text {
        objectName: "exportFailure"
        width: parent.width
        visible: text.length > 0
        text: root.exporter ? root.exporter.failure : ""
        color: AppTheme.outcome
        font: AppTextStyle.largeText(12)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}

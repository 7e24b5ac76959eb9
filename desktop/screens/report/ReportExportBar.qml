import QtQuick
import Brivane.App

// The export of what is shown, and what became of the last file.
Column {
    id: root
    property ReportPageController page: null
    spacing: AppTheme.r(6)

    Row {
        spacing: AppTheme.r(8)
        Paragraph {
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.text("reportExportTitle", Tr.revision)
            fontSize: 13
            color: AppTheme.mutedText
        }
        Repeater {
            model: [{kind: "csv", key: "reportExportCsv"}, {kind: "xlsx", key: "reportExportXlsx"},
                    {kind: "pdf", key: "reportExportPdf"}]
            CustomButton {
                objectName: "reportExport_" + modelData.kind
                analyticsName: "Report/Export " + modelData.kind
                implicitWidth: AppTheme.r(80)
                implicitHeight: AppTheme.r(32)
                radius: AppTheme.r(8)
                color: AppTheme.primary
                fontSize: 13
                text: Tr.text(modelData.key, Tr.revision)
                onClicked: if (root.page) root.page.exportReport(modelData.kind)
            }
        }
    }
    Paragraph {
        objectName: "reportExportMessage"
        visible: text.length > 0
        width: parent.width
        text: root.page ? root.page.exportMessage : ""
        fontSize: 12
        maxLines: 2
        color: root.page && root.page.exportOk ? AppTheme.secondary : AppTheme.outcome
    }
}

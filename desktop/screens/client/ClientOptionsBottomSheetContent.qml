import QtQuick
import Brivane.App

// The client detail's options: edit the client, or delete it.
Column {
    id: root
    property ClientPageController page
    width: parent ? parent.width : implicitWidth
    topPadding: AppTheme.r(8)

    component OptionRow: Item {
        id: row
        property string iconPath
        property string label
        property color tint: AppTheme.white
        signal chosen()
        width: root.width
        height: AppTheme.r(48)
        Row {
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.r(20)
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.r(12)
            TintedIcon { path: row.iconPath; tint: row.tint; size: AppTheme.r(20); anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: row.label
                color: row.tint
                font: AppTextStyle.largeText(14)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        // The row's Tab stop, so the reader's button (see ClickArea).
        ClickArea { accessibleName: row.label; onActivated: row.chosen() }
    }

    OptionRow {
        objectName: "optionEditClient"
        iconPath: "assets/icons/edit.svg"
        label: Tr.text("editClient", Tr.revision)
        onChosen: root.page.editFromOptions()
    }
    Rectangle { width: root.width - 2 * AppTheme.r(20); x: AppTheme.r(20); height: 1; color: "#3A4150" }
    OptionRow {
        objectName: "optionClientReport"
        iconPath: "ui/icons/report.svg"
        label: Tr.text("reportOpen", Tr.revision)
        onChosen: root.page.reportFromOptions()
    }
    Rectangle { width: root.width - 2 * AppTheme.r(20); x: AppTheme.r(20); height: 1; color: "#3A4150" }
    OptionRow {
        objectName: "optionDeleteClient"
        iconPath: "assets/icons/delete.svg"
        label: Tr.text("clientDelete", Tr.revision)
        tint: AppTheme.outcome
        onChosen: root.page.deleteFromOptions()
    }
}

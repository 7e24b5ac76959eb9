import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// One work log: its date, whether it is billable (a click turns it over),
// its minutes, the delete icon; the title below.
Item {
    id: root
    objectName: "logHistoryCard"
    // One group per log, so its billable box and delete button are told
    // apart from the next log's.
    Accessible.role: Accessible.Grouping
    property var row
    property ProjectPageController page
    // Read again whenever the billing rules change.
    readonly property bool billable: Controllers.billing && root.row
        ? (Controllers.billing.revision, Controllers.billing.isLogBillable(root.row.logId, root.row.projectId))
        : true

    width: parent ? parent.width : implicitWidth
    height: column.implicitHeight + AppTheme.r(8)

    ClickArea {
        objectName: "logCardArea"
        radius: AppTheme.r(6)
        // The card's Tab stop, so the reader's button: its title (else its
        // day), then the day, how long and whether it is billed.
        accessibleName: root.row && root.row.title ? root.row.title : (root.row && root.row.dateText ? root.row.dateText : "")
        accessibleDescription: [root.row && root.row.title && root.row.dateText ? root.row.dateText : "",
                                duration.text, billableText.text].filter(part => part.length > 0).join(", ")
        onActivated: root.page.openLog(root.row ? root.row.logId : -1)
        Keys.onDeletePressed: root.page.askDeleteLog(root.row ? root.row.logId : -1)
    }
    Column {
        id: column
        width: parent.width
        spacing: AppTheme.r(6)
        Item {
            width: parent.width
            height: AppTheme.r(30)
            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: root.row && root.row.dateText ? root.row.dateText : ""
                color: AppTheme.lightGrey
                font: AppTextStyle.largeText(13)
            }
            Rectangle {
                id: billableMark
                objectName: "logBillableToggle"
                anchors.right: durationBox.left
                anchors.rightMargin: AppTheme.r(8)
                anchors.verticalCenter: parent.verticalCenter
                width: billableText.implicitWidth + AppTheme.r(16)
                height: AppTheme.r(24)
                radius: AppTheme.r(12)
                color: root.billable ? AppTheme.accent : "transparent"
                border.width: 1
                border.color: root.billable ? AppTheme.accent : AppTheme.mutedText
                Text {
                    id: billableText
                    objectName: "logBillableText"
                    anchors.centerIn: parent
                    // Read as the toggle's name, not again on its own.
                    Accessible.ignored: true
                    text: Tr.text(root.billable ? "billable" : "notBillable", Tr.revision)
                    color: root.billable ? AppTheme.background : AppTheme.lightGrey
                    font: AppTextStyle.largeText(11, Font.Bold)
                }
                // A Tab stop like every other control: Space or Enter turns
                // it, as a click does; a reader meets it as a check box.
                ClickArea {
                    id: billableArea
                    objectName: "logBillableArea"
                    hoverTint: false
                    toolTip: Tr.format("billableToggleHint",
                                       [Tr.text(root.billable ? "notBillable" : "billable", Tr.revision)], Tr.revision)
                    accessibleName: billableText.text
                    Accessible.role: Accessible.CheckBox
                    Accessible.checkable: true
                    Accessible.checked: root.billable
                    onActivated: root.page.toggleLogBillable(root.row ? root.row.logId : -1)
                }
            }
            Rectangle {
                id: durationBox
                anchors.right: trash.left
                anchors.rightMargin: AppTheme.r(10)
                anchors.verticalCenter: parent.verticalCenter
                width: duration.implicitWidth + AppTheme.r(16)
                height: AppTheme.r(24)
                radius: AppTheme.r(6)
                color: AppTheme.primary
                Text {
                    id: duration
                    anchors.centerIn: parent
                    text: Tr.format("minutesValue", [root.row && root.row.durationText ? root.row.durationText : "00"], Tr.revision)
                    color: AppTheme.secondary
                    font: AppTextStyle.largeText(12, Font.Bold)
                }
            }
            TintedIcon {
                id: trash
                objectName: "deleteLogButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                path: "assets/icons/delete.svg"
                tint: AppTheme.outcome
                size: AppTheme.r(20)
                ClickArea {
                    objectName: "deleteLogArea"
                    anchors.margins: -AppTheme.r(4)
                    radius: width / 2
                    toolTip: Tr.text("delete", Tr.revision)
                    onActivated: root.page.askDeleteLog(root.row ? root.row.logId : -1)
                }
            }
        }
        Text {
            width: parent.width
            text: root.row && root.row.title ? root.row.title : ""
            visible: text.length > 0
            color: AppTheme.white
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: AppTextStyle.largeText(13)
        }
        Rectangle { width: parent.width; height: 1; color: "#3A4150" }
    }
}

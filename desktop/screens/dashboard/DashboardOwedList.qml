import QtQuick
import Brivane.App

// What is still owed: the pending incomes per currency with the age of the
// oldest; a click opens that transaction.
Rectangle {
    id: root
    objectName: "dashboardOwedList"
    property DashboardPageController page: null
    readonly property var entries: page ? page.owed : []

    width: parent ? parent.width : implicitWidth
    height: column.implicitHeight + 2 * AppTheme.r(14)
    radius: AppTheme.r(10)
    color: AppTheme.panel

    Column {
        id: column
        x: AppTheme.r(14)
        y: AppTheme.r(14)
        width: parent.width - 2 * AppTheme.r(14)
        spacing: AppTheme.r(8)

        HeadlineText {
            text: Tr.text("owedTitle", Tr.revision)
            fontSize: 15
            fontWeight: Font.Bold
        }
        Paragraph {
            visible: root.entries.length === 0
            text: Tr.text("owedNothing", Tr.revision)
            fontSize: 13
        }
        ListView {
            id: list
            objectName: "owedListView"
            width: parent.width
            height: contentHeight
            interactive: false
            spacing: AppTheme.r(6)
            model: root.entries
            delegate: Rectangle {
                objectName: "owedEntry"
                required property var modelData
                width: list.width
                height: AppTheme.r(40)
                radius: AppTheme.r(8)
                color: mouse.containsMouse ? "#333846" : AppTheme.background
                Text {
                    objectName: "owedTotal"
                    x: AppTheme.r(12)
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.total
                    color: AppTheme.income
                    font: AppTextStyle.largeText(15, Font.Bold)
                }
                Text {
                    objectName: "owedLine"
                    anchors.right: chevron.left
                    anchors.rightMargin: AppTheme.r(8)
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.format("owedLine", [modelData.count, modelData.oldestDays], Tr.revision)
                    color: AppTheme.lightGrey
                    font: AppTextStyle.largeText(12)
                }
                TintedIcon {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: AppTheme.r(8)
                    anchors.verticalCenter: parent.verticalCenter
                    path: "assets/icons/chevron_right.svg"
                    size: AppTheme.r(16)
                }
                ClickArea {
                    id: mouse
                    hoverTint: false
                    // The entry's Tab stop, so the reader's button: the sum owed, then its line.
                    accessibleName: modelData.total
                    accessibleDescription: Tr.format("owedLine", [modelData.count, modelData.oldestDays], Tr.revision)
                    onActivated: root.page.openTransaction(modelData.transactionId)
                }
            }
        }
    }
}

import QtQuick
import Brivane.App

// One transaction: a green (income) or red (outcome) dot and its name; a
// calendar icon, the date and, at the right, the price in large type.
Rectangle {
    id: root
    objectName: "transactionHistoryCard"
    property var row
    readonly property color tone: row && row.isIncome === false ? AppTheme.outcome : AppTheme.income

    width: parent ? parent.width : implicitWidth
    height: column.implicitHeight + 2 * AppTheme.r(12)
    radius: AppTheme.r(10)
    color: AppTheme.panel
    // Nothing to act on: read as one text, its name, date and price as shown.
    Accessible.role: Accessible.StaticText
    Accessible.name: [root.row && root.row.name ? root.row.name : "", root.row && root.row.dateText ? root.row.dateText : "",
                      root.row && root.row.priceText ? root.row.priceText : ""].filter(part => part.length > 0).join(", ")

    Column {
        id: column
        x: AppTheme.r(12)
        y: AppTheme.r(12)
        width: parent.width - 2 * AppTheme.r(12)
        spacing: AppTheme.r(8)
        Row {
            spacing: AppTheme.r(8)
            Rectangle { width: AppTheme.r(8); height: width; radius: width / 2; color: root.tone; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: root.row && root.row.name ? root.row.name : ""
                color: AppTheme.white
                font: AppTextStyle.largeText(14, Font.DemiBold)
            }
        }
        Item {
            width: parent.width
            height: AppTheme.r(32)
            Rectangle {
                id: calendar
                width: AppTheme.r(28)
                height: width
                radius: AppTheme.r(6)
                color: root.tone
                anchors.verticalCenter: parent.verticalCenter
                TintedIcon { anchors.centerIn: parent; path: "assets/icons/calendar.svg"; tint: AppTheme.white; size: AppTheme.r(16) }
            }
            Text {
                anchors.left: calendar.right
                anchors.leftMargin: AppTheme.r(8)
                anchors.verticalCenter: parent.verticalCenter
                text: root.row && root.row.dateText ? root.row.dateText : ""
                color: AppTheme.lightGrey
                font: AppTextStyle.largeText(12)
            }
            Text {
                objectName: "transactionPrice"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.row && root.row.priceText ? root.row.priceText + " " : ""
                color: root.tone
                font: AppTextStyle.largeText(18, Font.Bold)
            }
        }
    }
}

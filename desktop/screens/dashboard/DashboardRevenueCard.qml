import QtQuick
import Brivane.App

// The balance of paid transactions in the chosen currency over the chosen
// period (a click on either steps it), beside the minutes of the last week.
Row {
    id: root
    property DashboardPageController page: null
    width: parent ? parent.width : implicitWidth
    spacing: AppTheme.r(14)

    Rectangle {
        id: balance
        objectName: "revenuePanel"
        width: (root.width - root.spacing) * 0.75
        height: AppTheme.r(120)
        radius: AppTheme.r(10)
        color: "#2E8B6E"
        clip: true

        Image {
            objectName: "revenueWaves"
            anchors.top: parent.top
            anchors.right: parent.right
            height: parent.height
            fillMode: Image.PreserveAspectFit
            // Drawn from the vector source at the card's height (a picture
            // file would be decoded whole first), off the UI thread: the
            // card's colour is there from the first frame and the waves fade
            // in over it once drawn.
            sourceSize.height: Math.ceil(height)
            asynchronous: true
            source: "qrc:/assets/images/waves.svg"
            opacity: status === Image.Ready ? 0.6 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }

        Column {
            x: AppTheme.r(16)
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.r(6)
            Text {
                text: Tr.text("totalRevenue", Tr.revision)
                color: AppTheme.white
                font: AppTextStyle.largeText(13)
            }
            Item {
                objectName: "balanceButton"
                width: balanceButtonRow.implicitWidth
                height: balanceButtonRow.implicitHeight
                Row {
                    id: balanceButtonRow
                    spacing: AppTheme.r(4)
                    Text {
                        id: balanceValue
                        objectName: "balanceText"
                        text: root.page ? root.page.balanceString : ""
                        color: AppTheme.white
                        font: AppTextStyle.largeText(26, Font.Bold)
                    }
                    TintedIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        path: "assets/icons/more_vert.svg"
                        tint: AppTheme.white
                        size: AppTheme.r(20)
                    }
                }
                ClickArea {
                    objectName: "balanceButtonArea"
                    // Half the column's gap above and below, so the balance's
                    // and the period's areas never meet.
                    anchors.leftMargin: -AppTheme.r(4)
                    anchors.rightMargin: -AppTheme.r(4)
                    anchors.topMargin: -AppTheme.r(2)
                    anchors.bottomMargin: -AppTheme.r(2)
                    radius: AppTheme.r(6)
                    // The reader's button (it has the focus): the balance as shown.
                    accessibleName: Tr.text("totalRevenue", Tr.revision)
                    accessibleDescription: balanceValue.text
                    onActivated: root.page.changeCurrency()
                }
            }
            Item {
                objectName: "periodButton"
                width: periodButtonRow.implicitWidth
                height: periodButtonRow.implicitHeight
                Row {
                    id: periodButtonRow
                    spacing: AppTheme.r(4)
                    Text {
                        id: periodText
                        objectName: "periodText"
                        text: root.page ? Tr.format(root.page.periodKey, [root.page.dashboardReportDay], Tr.revision) : ""
                        color: AppTheme.white
                        font: AppTextStyle.largeText(13)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TintedIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        path: "assets/icons/more_vert.svg"
                        tint: AppTheme.white
                        size: AppTheme.r(16)
                    }
                }
                ClickArea {
                    objectName: "periodButtonArea"
                    // Half the column's gap above and below, so the balance's
                    // and the period's areas never meet.
                    anchors.leftMargin: -AppTheme.r(4)
                    anchors.rightMargin: -AppTheme.r(4)
                    anchors.topMargin: -AppTheme.r(2)
                    anchors.bottomMargin: -AppTheme.r(2)
                    radius: AppTheme.r(6)
                    accessibleName: periodText.text
                    onActivated: root.page.changeDashbordReportDay()
                }
            }
        }
    }

    DashboardSmallCard {
        objectName: "lastSevenDaysCard"
        width: (root.width - root.spacing) * 0.25
        height: balance.height
        title: Tr.text("last7DaysLogs", Tr.revision)
        clickable: false
        value: root.page ? Tr.format("minutesCount", [root.page.lastSevenDaysLogs], Tr.revision) : ""
    }
}

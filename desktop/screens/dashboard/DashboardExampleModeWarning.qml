import QtQuick
import Brivane.App

// Shown in example mode: the data is the samples, and the way out.
Rectangle {
    id: root
    objectName: "dashboardExampleModeWarning"
    property DashboardPageController page: null

    width: parent ? parent.width : implicitWidth
    height: visible ? row.implicitHeight + 2 * AppTheme.r(12) : 0
    radius: AppTheme.r(10)
    color: AppTheme.primary
    border.color: AppTheme.secondary
    border.width: 1

    Row {
        id: row
        x: AppTheme.r(14)
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 2 * AppTheme.r(14)
        spacing: AppTheme.r(14)
        Paragraph {
            width: parent.width - clear.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: Tr.text("dashboardExampleWelcome", Tr.revision)
            fontSize: 13
            wrapMode: Text.Wrap
        }
        CustomButton {
            id: clear
            objectName: "clearExampleModeButton"
            anchors.verticalCenter: parent.verticalCenter
            radius: AppTheme.r(8)
            color: AppTheme.cta
            text: Tr.text("clearAndLogin", Tr.revision)
            analyticsName: "Clear Example Mode"
            onClicked: root.page.clearExampleMode()
        }
    }
}

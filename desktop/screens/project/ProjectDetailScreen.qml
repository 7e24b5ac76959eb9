import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brivane.App

// "/project_detail": one project in three tabs; the logs tab has the export
// button over the tab bar's right end.
ScreenBase {
    id: root
    objectName: "projectDetailScreen"
    readonly property ProjectPageController page: Controllers.projectPage(root.routeKey)
    readonly property int status: page ? page.targetStatus : RecordStatus.Loading

    Component.onCompleted: {
        page.detailOpened()
        page.setTargetProject(parseInt(root.routeParameters.project_id))
    }

    handlesEscape: true
    onEscapePressed: root.page.escape()
    reloadKinds: ["projects", "logs", "transactions"]

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withTwoIcon"
            title: Tr.text("projectDetail", Tr.revision)
            trailingIcon: "ui/icons/report.svg"
            trailingToolTip: Tr.text("reportTitle", Tr.revision)
            trailingName: Tr.text("reportTitle", Tr.revision)
            onLeadingTapped: root.page.goBack()
            onTrailingTapped: root.page.openReport()
        }
        RecordScaffold {
            anchors.fill: parent
            status: root.status
            missingName: "projectMissing"
            missingMessage: Tr.text("projectNoLongerExists", Tr.revision)
            backText: Tr.text("backToProjectList", Tr.revision)
            onBack: root.page.backToList()
        Item {
            objectName: "projectDetailTabs"
            anchors.fill: parent
            DetailTabBar {
                id: tabs
                objectName: "projectDetailTabBar"
                namePrefix: "projectTab"
                labels: [Tr.text("overview", Tr.revision), Tr.text("logs", Tr.revision), Tr.text("transactions", Tr.revision)]
                currentIndex: root.page ? root.page.tabIndex : 0
                onSelected: index => root.page.tabIndex = index
            }
            Item {
                objectName: "exportLogsButton"
                visible: root.page ? root.page.exportVisible : false
                anchors.right: tabs.right
                anchors.rightMargin: AppTheme.r(12)
                anchors.verticalCenter: tabs.verticalCenter
                width: AppTheme.r(32)
                height: width
                TintedIcon { anchors.centerIn: parent; path: "assets/icons/export.svg"; tint: AppTheme.white; size: 24 }
                ClickArea {
                    objectName: "exportLogsArea"
                    radius: width / 2
                    toolTip: Tr.text("tipExportLogs", Tr.revision)
                    onActivated: root.page.exportDataLogDate()
                }
            }
            StackLayout {
                anchors.top: tabs.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                currentIndex: tabs.currentIndex
                ProjectDetailOverview { page: root.page }
                ProjectDetailLogs { page: root.page }
                Loader {
                    active: tabs.currentIndex === 2
                    sourceComponent: ProjectDetailTransactions { page: root.page }
                }
            }
        }
        }
    }
}

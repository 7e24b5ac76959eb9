import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brivane.App

// "/client_detail": one client in three tabs, with an options sheet.
ScreenBase {
    id: root
    objectName: "clientDetailScreen"
    readonly property ClientPageController page: Controllers.clientPage(root.routeKey)
    readonly property ProjectPageController projectPage: Controllers.projectPage(root.routeKey)
    readonly property int status: page ? page.targetStatus : RecordStatus.Loading
    property int tab: 0

    Component.onCompleted: page.setTargetClient(parseInt(root.routeParameters.client_id))
    Component.onDestruction: if (root.page) root.page.detailClosed()

    handlesEscape: true
    onEscapePressed: root.page.escape()
    reloadKinds: ["clients", "projects", "transactions"]

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withTwoIcon"
            title: Tr.text("clientDetail", Tr.revision)
            onLeadingTapped: root.page.leaveDetail()
            onTrailingTapped: root.page.openOptions()
        }

        RecordScaffold {
            anchors.fill: parent
            status: root.status
            missingName: "clientMissing"
            missingMessage: Tr.text("clientNoLongerExists", Tr.revision)
            backText: Tr.text("backToClientList", Tr.revision)
            onBack: root.page.backToList()
        Item {
            objectName: "clientDetailTabs"
            anchors.fill: parent
            ClientDetailTabBar {
                id: tabs
                currentIndex: root.tab
                onSelected: index => root.tab = index
            }
            StackLayout {
                anchors.top: tabs.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                currentIndex: root.tab
                ClientOverview { page: root.page }
                Loader {
                    active: root.tab === 1
                    sourceComponent: ClientProjects { page: root.page; projectPage: root.projectPage }
                }
                Loader {
                    active: root.tab === 2
                    sourceComponent: ClientTransactions { page: root.page }
                }
            }
        }
        }
    }

    BottomSheet {
        objectName: "clientOptionsSheet"
        title: Tr.text("moreOptions", Tr.revision)
        shown: root.page ? root.page.optionsSheetOpen && root.current : false
        onDismissed: root.page.closeOptions()
        ClientOptionsBottomSheetContent { page: root.page }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/pending-changes": the changes the service did not take, oldest first,
// each with the user's values beside the service's version and the choice
// to apply them again or let them go. Empty, it says so.
ScreenBase {
    id: root
    objectName: "pendingChangesScreen"

    readonly property PendingChangesPageController page: Controllers.pendingChangesPage(root.routeKey)
    readonly property int count: root.page ? root.page.count : 0

    handlesEscape: true
    onEscapePressed: if (root.page) root.page.back()

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        navigation: true
        appBar: CustomAppBar {
            type: "withLeading"
            title: Tr.text("pendingTitle", Tr.revision)
            onLeadingTapped: if (root.page) root.page.back()
        }

        Paragraph {
            objectName: "pendingEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - AppTheme.r(32), AppTheme.r(300))
            visible: root.count === 0
            text: root.page && root.page.readError.length > 0 ? root.page.readError
                                                               : Tr.text("pendingEmpty", Tr.revision)
            fontSize: 13
            horizontalAlignment: Text.AlignHCenter
        }

        ScreenListView {
            id: list
            objectName: "pendingList"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: AppTheme.readable(parent.width - 2 * AppTheme.r(16))
            topMargin: AppTheme.r(16)
            spacing: AppTheme.r(12)
            visible: root.count > 0
            model: root.page ? root.page.changes : []
            header: Paragraph {
                objectName: "pendingIntro"
                width: ListView.view ? ListView.view.width : 0
                bottomPadding: AppTheme.r(12)
                text: Tr.text("pendingIntro", Tr.revision)
                fontSize: 12
            }
            delegate: PendingChangeCard {
                required property var modelData
                required property int index
                objectName: "pendingCard" + index
                width: ListView.view.width
                entry: modelData
                onReapplyRequested: root.page.reapply(modelData.order)
                onDismissRequested: root.page.askDismiss(modelData.order)
            }
        }
    }
}

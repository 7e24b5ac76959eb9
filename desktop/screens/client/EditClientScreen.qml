import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/edit_client": the client's fields, pre-filled, saved back to it.
ScreenBase {
    id: root
    objectName: "editClientScreen"
    // The controller found when the screen was made, for its whole life.
    readonly property ClientPageController page: Controllers.clientPage(root.routeKey)
    readonly property int status: page ? page.targetStatus : RecordStatus.Loading

    // The form lives as long as this screen.
    Component.onCompleted: {
        page.openForm(root.routeKey)
        page.setTargetClient(parseInt(root.routeParameters.client_id))
    }
    Component.onDestruction: if (root.page) root.page.closeForm(root.routeKey)

    handlesEscape: true
    onEscapePressed: root.page.escape()

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withLeading"
            title: Tr.text("editClient", Tr.revision)
            onLeadingTapped: root.page.goBack()
        }
        RecordScaffold {
            id: scaffold
            anchors.fill: parent
            status: root.status
            missingName: "clientMissing"
            missingMessage: Tr.text("clientNoLongerExists", Tr.revision)
            backText: Tr.text("backToClientList", Tr.revision)
            onBack: root.page.backToList()
        // Built when the client is ready, so its fields start from the
        // client's values.
        Loader {
            anchors.fill: parent
            active: scaffold.ready
            sourceComponent: ClientFormPage {
                objectName: "editClientForm"
                page: root.page
                editing: true
                heading: Tr.text("updateClient", Tr.revision)
                onSubmit: root.page.editClient()
            }
        }
        }
    }
}

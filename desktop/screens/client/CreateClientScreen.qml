import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/create_client": a new client.
ScreenBase {
    id: root
    objectName: "createClientScreen"
    readonly property ClientPageController page: Controllers.clientPage(root.routeKey)

    // The form lives as long as this screen: a new one starts empty.
    Component.onCompleted: page.openForm(root.routeKey)
    Component.onDestruction: if (root.page) root.page.closeForm(root.routeKey)

    handlesEscape: true
    onEscapePressed: root.page.escape()

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withLeading"
            title: Tr.text("createNewClient", Tr.revision)
            onLeadingTapped: root.page.goBack()
        }
        ClientFormPage {
            objectName: "createClientForm"
            anchors.fill: parent
            page: root.page
            heading: Tr.text("createNewClient", Tr.revision)
            onSubmit: root.page.createClient()
        }
    }
}

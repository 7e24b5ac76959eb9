import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/create_client": a new client.
RouteScreen {
    id: root
    objectName: "createClientScreen"
    readonly property var page: Controllers.clientPage(root.routeKey)
    readonly property bool current: StackView.status === StackView.Active

    // The form lives as long as this screen: a new one starts empty.
    Component.onCompleted: page.openForm(root.routeKey)
    Component.onDestruction: if (root.page) root.page.closeForm(root.routeKey)

    Shortcut { sequence: "Escape"; enabled: root.current; onActivated: root.page.escape() }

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

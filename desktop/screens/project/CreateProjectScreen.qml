import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/create_project": a new project for one of the clients.
RouteScreen {
    id: root
    objectName: "createProjectScreen"
    readonly property var page: Controllers.projectPage(root.routeKey)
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
            title: Tr.text("createNewProject", Tr.revision)
            onLeadingTapped: root.page.goBack()
        }
        ProjectFormPage {
            objectName: "createProjectForm"
            anchors.fill: parent
            page: root.page
            heading: Tr.text("createNewProject", Tr.revision)
            onSubmit: root.page.createProject()
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/create_project": a new project for one of the clients.
ScreenBase {
    id: root
    objectName: "createProjectScreen"
    readonly property ProjectPageController page: Controllers.projectPage(root.routeKey)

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

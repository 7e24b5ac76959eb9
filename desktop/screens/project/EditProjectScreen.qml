import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/edit_project": the project's fields, pre-filled, saved back to it.
ScreenBase {
    id: root
    objectName: "editProjectScreen"
    readonly property ProjectPageController page: Controllers.projectPage(root.routeKey)
    readonly property int status: page ? page.targetStatus : RecordStatus.Loading

    // The form lives as long as this screen.
    Component.onCompleted: {
        page.openForm(root.routeKey)
        page.setTargetProject(parseInt(root.routeParameters.project_id))
    }
    Component.onDestruction: if (root.page) root.page.closeForm(root.routeKey)

    handlesEscape: true
    onEscapePressed: root.page.escape()

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withLeading"
            title: Tr.text("editProject", Tr.revision)
            onLeadingTapped: root.page.goBack()
        }
        RecordScaffold {
            id: scaffold
            anchors.fill: parent
            status: root.status
            missingName: "projectMissing"
            missingMessage: Tr.text("projectNoLongerExists", Tr.revision)
            backText: Tr.text("backToProjectList", Tr.revision)
            onBack: root.page.backToList()
        // Built when the project is ready, so its fields start from the
        // project's values.
        Loader {
            anchors.fill: parent
            active: scaffold.ready
            sourceComponent: ProjectFormPage {
                objectName: "editProjectForm"
                page: root.page
                editing: true
                heading: Tr.text("updateProject", Tr.revision)
                onSubmit: root.page.editProject()
            }
        }
        }
    }
}

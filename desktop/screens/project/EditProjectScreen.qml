import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/edit_project": the project's fields, pre-filled, saved back to it.
ScreenBase {
    id: root
    objectName: "editProjectScreen"
    readonly property ProjectPageController page: Controllers.projectPage(root.routeKey)
    readonly property string status: page ? page.targetStatus : "loading"

    Component.onCompleted: page.setTargetProject(parseInt(root.routeParameters.project_id))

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
        LoadingView { anchors.fill: parent; visible: root.status === "loading" }
        RecordMissingView {
            objectName: "projectMissing"
            anchors.fill: parent
            visible: root.status === "missing"
            message: Tr.text("projectNoLongerExists", Tr.revision)
            buttonText: Tr.text("backToProjectList", Tr.revision)
            onBack: root.page.backToList()
        }
        // Built when the project is ready, so its fields start from the
        // project's values.
        Loader {
            anchors.fill: parent
            active: root.status === "ready"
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

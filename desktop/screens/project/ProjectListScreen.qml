import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/project_list": the projects as cards (Active ones first), narrowed by
// the search above them (project or client name).
ScreenBase {
    id: root
    objectName: "projectListScreen"
    readonly property ProjectPageController page: Controllers.projectPage(root.routeKey)

    Shortcut { sequence: "Ctrl+N"; enabled: root.current; onActivated: root.page.openCreate() }
    Shortcut { sequence: "Ctrl+F"; enabled: root.current; onActivated: search.focusSearch() }
    handlesEscape: true
    onEscapePressed: root.page.escape()
    reloadKinds: ["projects", "clients"]

    MainLayout {
        anchors.fill: parent
        navigation: true
        padding: AppTheme.r(20)
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withLeading"
            title: Tr.text("projectList", Tr.revision)
            onLeadingTapped: root.page.backToDashboard()
        }
        floatingActionButton: CircleButton {
            objectName: "addProjectButton"
            name: Tr.text("addProject", Tr.revision)
            iconPath: "assets/icons/add.svg"
            toolTip: Tr.text("addProject", Tr.revision)
            size: AppTheme.r(44)
            onClicked: root.page.openCreate()
        }

        SearchField {
            id: search
            objectName: "projectSearch"
            // As wide as the cards below it, centred with them.
            width: AppTheme.readable(parent.width)
            x: (parent.width - width) / 2
            controller: root.page ? root.page.searchInput : null
            placeholder: Tr.text("searchProjects", Tr.revision)
        }
        ScreenListView {
            id: list
            objectName: "projectListView"
            anchors.top: search.bottom
            anchors.topMargin: AppTheme.r(12)
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: AppTheme.r(8)
            model: root.page ? root.page.filteredProjects : null
            footer: Item { height: AppTheme.r(56) }
            delegate: ProjectListCard {
                required property var model
                width: AppTheme.readable(ListView.view.width)
                x: (ListView.view.width - width) / 2
                page: root.page
                row: model
            }
        }
        Paragraph {
            objectName: "projectListEmpty"
            anchors.centerIn: list
            width: list.width * 0.8
            visible: list.count === 0
            text: root.page && root.page.searchInput.text.length > 0 ? Tr.text("nothingMatches", Tr.revision)
                                                                       : Tr.text("noProjectsYet", Tr.revision)
            fontSize: 13
            horizontalAlignment: Text.AlignHCenter
        }
    }
}

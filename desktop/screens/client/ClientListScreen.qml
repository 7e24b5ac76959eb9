import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/client_list": the clients as cards, narrowed by the search above them.
ScreenBase {
    id: root
    objectName: "clientListScreen"
    readonly property ClientPageController page: Controllers.clientPage(root.routeKey)

    Shortcut { sequence: "Ctrl+N"; enabled: root.current; onActivated: root.page.openCreate() }
    Shortcut { sequence: "Ctrl+F"; enabled: root.current; onActivated: search.focusSearch() }
    handlesEscape: true
    onEscapePressed: root.page.escape()
    reloadKinds: ["clients", "projects"]

    MainLayout {
        anchors.fill: parent
        navigation: true
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withLeading"
            title: Tr.text("clientList", Tr.revision)
            onLeadingTapped: root.page.goBack()
        }
        floatingActionButton: CircleButton {
            objectName: "addClientButton"
            name: Tr.text("addClient", Tr.revision)
            iconPath: "assets/icons/add.svg"
            toolTip: Tr.text("addClient", Tr.revision)
            size: AppTheme.r(44)
            onClicked: root.page.openCreate()
        }

        SearchField {
            id: search
            objectName: "clientSearch"
            // As wide as the cards below it, centred with them.
            width: AppTheme.readable(parent.width - 2 * AppTheme.r(16))
            x: (parent.width - width) / 2
            y: AppTheme.r(12)
            controller: root.page ? root.page.searchInput : null
            placeholder: Tr.text("searchClients", Tr.revision)
        }

        ScreenListView {
            id: list
            objectName: "clientListView"
            anchors.top: search.bottom
            anchors.topMargin: AppTheme.r(12)
            anchors.bottom: parent.bottom
            x: AppTheme.r(16)
            width: parent.width - 2 * AppTheme.r(16)
            spacing: AppTheme.r(8)
            model: root.page ? root.page.filteredClients : null
            footer: Item { height: AppTheme.r(72) }
            delegate: ClientListCard {
                required property var model
                width: AppTheme.readable(ListView.view.width)
                x: (ListView.view.width - width) / 2
                page: root.page
                clientId: model.clientId !== undefined && model.clientId !== null ? model.clientId : -1
                name: model.name || ""
                initials: model.initials || ""
                projectCount: model.projectCount || 0
            }
        }
        Paragraph {
            objectName: "clientListEmpty"
            anchors.centerIn: list
            width: list.width * 0.8
            visible: list.count === 0
            text: root.page && root.page.searchInput.text.length > 0 ? Tr.text("nothingMatches", Tr.revision)
                                                                       : Tr.text("noClientsYet", Tr.revision)
            fontSize: 13
            horizontalAlignment: Text.AlignHCenter
        }
    }
}

import QtQuick
import Qt.labs.lottieqt
import Brivane.App

// Add a client, a project or a transaction, and the tracker (the open
// track, or a new one). The buttons that need a client and a project ask
// the controller, which explains what is missing.
Column {
    id: root
    property DashboardPageController page: null
    property LogPageController tracker: null
    readonly property bool trackOpen: tracker ? tracker.logStartTracking : false
    width: parent ? parent.width : implicitWidth
    spacing: AppTheme.r(10)

    HeadlineText {
        text: Tr.text("quickActions", Tr.revision)
        fontSize: 16
        fontWeight: Font.Bold
    }

    // Three across when every label fits beside its icon; in a narrow window
    // one below the other, so no label is cut.
    Grid {
        id: shortcuts
        width: parent.width
        spacing: AppTheme.r(14)
        readonly property real acrossWidth: (width - 2 * spacing) / 3
        readonly property bool across: Tr.revision >= 0 && addClient.labelFits(acrossWidth)
                                       && addProject.labelFits(acrossWidth) && addTransaction.labelFits(acrossWidth)
        columns: across ? 3 : 1
        readonly property real buttonWidth: across ? acrossWidth : width
        QuickActionButton {
            id: addClient
            objectName: "addClientAction"
            width: parent.buttonWidth
            leadingIcon: "assets/icons/customer.svg"
            label: Tr.text("addClient", Tr.revision)
            analyticsName: "Dashboard/Add Clients"
            onClicked: root.page.addClient()
        }
        QuickActionButton {
            id: addProject
            objectName: "addProjectAction"
            width: parent.buttonWidth
            leadingIcon: "assets/icons/project.svg"
            label: Tr.text("addProject", Tr.revision)
            analyticsName: "Dashboard/Add Projects"
            onClicked: root.page.addProject()
        }
        QuickActionButton {
            id: addTransaction
            objectName: "addTransactionAction"
            width: parent.buttonWidth
            leadingIcon: "assets/icons/wallet.svg"
            label: Tr.text("addTransaction", Tr.revision)
            analyticsName: "Dashboard/Add Transactions"
            onClicked: root.page.addTransaction()
        }
    }

    QuickActionButton {
        objectName: "trackerAction"
        width: parent.width
        label: Tr.text(root.trackOpen ? "showTracker" : "startTracker", Tr.revision)
        analyticsName: root.trackOpen ? "Dashboard/Show Tracker" : "Dashboard/Start Tracker"
        leading: Component {
            Item {
                LottieAnimation {
                    anchors.centerIn: parent
                    width: 200
                    height: 200
                    scale: parent.width / 200
                    source: "qrc:/assets/json/clock.json"
                    loops: LottieAnimation.Infinite
                    autoPlay: true
                }
            }
        }
        onClicked: root.page.tracker()
    }
}

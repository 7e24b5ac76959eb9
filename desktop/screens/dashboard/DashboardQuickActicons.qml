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
    // one below the other, so no label is cut. Placed by bindings rather than
    // a positioner, so the buttons are where they are drawn at every moment.
    Item {
        id: shortcuts
        width: parent.width
        readonly property real spacing: AppTheme.r(14)
        readonly property real acrossWidth: (width - 2 * spacing) / 3
        // Before it has a width it counts as three across, so a window with
        // the room never moves the buttons below as it opens.
        readonly property bool across: width <= 0 || (Tr.revision >= 0 && addClient.labelFits(acrossWidth)
                                       && addProject.labelFits(acrossWidth) && addTransaction.labelFits(acrossWidth))
        readonly property real buttonWidth: across ? acrossWidth : width
        readonly property real buttonHeight: addClient.implicitHeight
        height: across ? buttonHeight : 3 * buttonHeight + 2 * spacing
        function xOf(place) { return across ? place * (acrossWidth + spacing) : 0 }
        function yOf(place) { return across ? 0 : place * (buttonHeight + spacing) }
        QuickActionButton {
            id: addClient
            objectName: "addClientAction"
            width: parent.buttonWidth
            x: shortcuts.xOf(0)
            y: shortcuts.yOf(0)
            leadingIcon: "assets/icons/customer.svg"
            label: Tr.text("addClient", Tr.revision)
            analyticsName: "Dashboard/Add Clients"
            onClicked: root.page.addClient()
        }
        QuickActionButton {
            id: addProject
            objectName: "addProjectAction"
            width: parent.buttonWidth
            x: shortcuts.xOf(1)
            y: shortcuts.yOf(1)
            leadingIcon: "assets/icons/project.svg"
            label: Tr.text("addProject", Tr.revision)
            analyticsName: "Dashboard/Add Projects"
            onClicked: root.page.addProject()
        }
        QuickActionButton {
            id: addTransaction
            objectName: "addTransactionAction"
            width: parent.buttonWidth
            x: shortcuts.xOf(2)
            y: shortcuts.yOf(2)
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

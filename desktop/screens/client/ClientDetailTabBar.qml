import QtQuick
import Brivane.App

// The client detail's tabs: overview, projects, transactions.
DetailTabBar {
    objectName: "clientDetailTabBar"
    namePrefix: "clientTab"
    labels: [Tr.text("overview", Tr.revision), Tr.text("projects", Tr.revision), Tr.text("transactions", Tr.revision)]
}

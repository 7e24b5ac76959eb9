import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/dashboard": the example-mode banner, the open track, the balance, the
// counts, the quick actions, then the charts and what is still owed. The
// charts are built once the first frame is on screen, so start-up does not
// wait for them; they are loaded by file name, so Qt Charts itself is not
// even loaded into the process until then.
ScreenBase {
    id: root
    objectName: "dashboardScreen"
    readonly property DashboardPageController page: Controllers.dashboardPage(root.routeKey)
    readonly property LogPageController tracker: Controllers.logPage(root.routeKey)
    property bool firstFrameShown: false
    reloadKinds: ["clients", "projects", "transactions", "logs"]

    Connections {
        target: root.Window.window
        enabled: !root.firstFrameShown
        // Later, not inside the frame's own signal: that frame is out of
        // the door before the charts are built.
        function onFrameSwapped() { Qt.callLater(() => root.firstFrameShown = true) }
    }

    MainLayout {
        anchors.fill: parent
        navigation: true
        routeKey: root.routeKey
        appBar: Component {
            CustomAppBar {
                objectName: "dashboardAppBar"
                type: "withTrailing"
                title: Tr.text("dashboard", Tr.revision)
                trailingIcon: "assets/icons/settings2.svg"
                trailingToolTip: Tr.text("settings", Tr.revision)
                onTrailingTapped: root.page.openSettings()
            }
        }

        ScreenFlickable {
            id: scroll
            objectName: "dashboardScroll"
            anchors.fill: parent
            contentHeight: column.implicitHeight + 2 * AppTheme.r(16)

            Column {
                id: column
                x: AppTheme.r(16)
                y: AppTheme.r(12)
                width: scroll.width - 2 * AppTheme.r(16)
                spacing: AppTheme.r(14)

                DashboardExampleModeWarning {
                    visible: root.page ? root.page.exampleMode : false
                    page: root.page
                }
                DashboardTimerWidget { page: root.tracker }
                DashboardRevenueCard { page: root.page }
                DashboardStatistics { page: root.page }
                DashboardQuickActicons { page: root.page; tracker: root.tracker }

                Loader {
                    id: charts
                    objectName: "dashboardChartsLoader"
                    width: parent.width
                    active: root.firstFrameShown && root.page !== null
                    source: "DashboardCharts.qml"
                    onLoaded: item.page = Qt.binding(() => root.page)
                }
                DashboardOwedList { page: root.page }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/settings": who is signed in, the grid of account actions, signing out,
// and what this program is. The language tile opens the language sheet over
// the page.
ScreenBase {
    id: root
    objectName: "settingsScreen"

    readonly property SettingsPageController page: Controllers.settingsPage(root.routeKey)

    MainLayout {
        id: layout
        anchors.fill: parent
        navigation: true
        routeKey: root.routeKey
        appBar: CustomAppBar {
            type: "withLeading"
            title: Tr.text("settings", Tr.revision)
            onLeadingTapped: if (root.page) root.page.goBack()
        }

        ScreenFlickable {
            id: scroller
            anchors.fill: parent
            contentHeight: column.implicitHeight + 2 * AppTheme.r(16)

            Column {
                id: column
                y: AppTheme.r(16)
                x: (scroller.width - width) / 2
                width: Math.min(scroller.width - 2 * AppTheme.r(16), AppTheme.r(560))
                spacing: AppTheme.r(16)

                SettingsUserInfoWidget {
                    objectName: "settingsUserInfo"
                    width: parent.width
                    greeting: root.page ? root.page.greeting : ""
                    email: root.page ? root.page.userEmail : ""
                }

                GridView {
                    id: grid
                    objectName: "settingsGrid"
                    width: parent.width
                    // Three tiles a row, 20 points apart, each 2.5 times wider than high.
                    readonly property real gap: AppTheme.r(20)
                    cellWidth: width / 3
                    cellHeight: (cellWidth - gap) / 2.5 + gap
                    height: Math.ceil(count / 3) * cellHeight
                    interactive: false
                    keyNavigationEnabled: false
                    model: root.page ? root.page.tiles : null
                    delegate: Item {
                        id: slot
                        required property string tileId
                        required property string iconPath
                        required property string label
                        required property string note
                        required property bool available
                        width: grid.cellWidth
                        height: grid.cellHeight
                        SettingsCell {
                            objectName: "settingsTile_" + slot.tileId
                            anchors.fill: parent
                            anchors.rightMargin: grid.gap
                            anchors.bottomMargin: grid.gap
                            iconPath: slot.iconPath
                            label: slot.label
                            note: slot.note
                            available: slot.available
                            onClicked: root.page.activate(slot.tileId)
                        }
                    }
                }

                // The service in use, and the way to another one.
                CustomButton {
                    objectName: "changeServiceButton"
                    width: parent.width
                    color: AppTheme.panel
                    radius: AppTheme.r(8)
                    text: Tr.text("serviceInUse", Tr.revision).arg(Controllers.service.name)
                          + "  ·  " + Tr.text("changeService", Tr.revision)
                    analyticsName: "Change Service"
                    onClicked: root.page.askChangeService()
                }

                CustomButton {
                    objectName: "logoutButton"
                    width: parent.width
                    color: AppTheme.outcome
                    radius: AppTheme.r(8)
                    text: Tr.text("logout", Tr.revision)
                    analyticsName: "Log Out"
                    onClicked: root.page.askLogOut()
                }

                IdleMinutesTile { objectName: "idleMinutesTile"; width: parent.width }

                AboutPanel {
                    objectName: "aboutPanel"
                    width: parent.width
                    lines: root.page ? root.page.aboutLines : []
                }
            }
        }
    }

    // The language sheet lies inside this screen, so the root view's own
    // hiding of the page behind a modal would hide the sheet too: while a
    // reader is on and the sheet is up, the page here is swapped for a still
    // of itself, out of the tree as it is out of reach.
    readonly property bool pageBehindSheet: ScreenReader.active && languageLayer.visible
    onPageBehindSheetChanged: {
        if (pageBehindSheet) {
            layout.grabToImage(result => {
                if (!root.pageBehindSheet)
                    return
                layoutStill.source = result.url
                layout.visible = false
            })
        } else {
            layout.visible = true
            layoutStill.source = ""
        }
    }
    Image {
        id: layoutStill
        objectName: "settingsStill"
        anchors.fill: layout
        visible: !layout.visible
        Accessible.ignored: true
    }

    LanguageSheet {
        id: languageLayer
        objectName: "languageSheetLayer"
        anchors.fill: parent
        visible: root.page !== null && root.page.languageSheetOpen
        controller: root.page ? root.page.translation : null
        onCloseRequested: root.page.closeLanguageSheet()
    }
}

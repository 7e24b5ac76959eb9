import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The collapsible side menu: user header, the five sections (the one of the
// current route highlighted), the collapse toggle and a footer line.
Rectangle {
    id: root
    objectName: "navigationMenu"
    Accessible.role: Accessible.MenuBar
    Accessible.name: Tr.text("mainMenu", Tr.revision)

    property var routeKey: 0
    property bool collapsed: false
    readonly property NavigationMenuController controller: Controllers.navigationMenu(routeKey)
    readonly property int selectedIndex: controller ? controller.selectedIndexFor(Router.currentPath) : -1
    readonly property string email: Controllers.mobileAuth ? Controllers.mobileAuth.userEmail : ""

    readonly property real collapsedWidth: AppTheme.r(56)
    // Wide enough for the user's address where the window allows (a very
    // long one is still cut with an ellipsis).
    readonly property real expandedWidth: Math.max(AppTheme.r(200), Math.min(AppTheme.r(280),
        AppTheme.r(12) + AppTheme.r(32) + AppTheme.r(10) + AppTheme.r(10) + Math.max(welcomeLine.implicitWidth, userLine.implicitWidth) + 2))
    width: collapsed ? collapsedWidth : expandedWidth
    color: AppTheme.panel
    clip: true
    // Only the user's toggle slides; a width that follows the window or the
    // address is simply taken.
    property bool sliding: false
    function toggle() {
        sliding = true
        collapsed = !collapsed
    }
    Behavior on width {
        enabled: root.sliding
        NumberAnimation { duration: 120; onFinished: root.sliding = false }
    }

    // Divider towards the page.
    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: "#3A4150"
    }

    Column {
        id: top
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: AppTheme.r(14)
        spacing: AppTheme.r(4)

        // Header: logo, "Welcome," and the user's address or "Freelancer".
        Item {
            objectName: "navigationHeader"
            width: parent.width
            height: AppTheme.r(44)
            Rectangle {
                id: logoMask
                x: root.collapsed ? (root.width - width) / 2 : AppTheme.r(12)
                anchors.verticalCenter: parent.verticalCenter
                width: AppTheme.r(32)
                height: width
                radius: width / 2
                color: AppTheme.primary
                RoundImage {
                    anchors.fill: parent
                    source: "qrc:/assets/images/logo.svg"
                }
            }
            Column {
                visible: !root.collapsed
                anchors.left: logoMask.right
                anchors.leftMargin: AppTheme.r(10)
                anchors.right: parent.right
                anchors.rightMargin: AppTheme.r(10)
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: welcomeLine
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: parent.width
                    text: Tr.text("welcomeComma", Tr.revision)
                    color: AppTheme.white
                    font: AppTextStyle.largeText(13, Font.Bold)
                    elide: Text.ElideRight
                }
                Text {
                    id: userLine
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    objectName: "navigationUser"
                    width: parent.width
                    text: root.email.length > 0 ? root.email : Tr.text("freelancer", Tr.revision)
                    color: AppTheme.lightGrey
                    font: AppTextStyle.largeText(11)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: "#3A4150" }

        Repeater {
            model: root.controller ? root.controller.items : []
            delegate: Rectangle {
                id: item
                objectName: "navigationItem" + index
                required property var modelData
                required property int index
                readonly property bool selected: index === root.selectedIndex
                width: parent.width
                height: AppTheme.r(40)
                color: selected ? Qt.rgba(0.19, 0.74, 0.59, 0.16) : (area.containsMouse ? "#323744" : "transparent")

                Rectangle {
                    visible: item.selected
                    width: 3
                    height: parent.height
                    color: AppTheme.accent
                }
                TintedIcon {
                    id: glyph
                    x: root.collapsed ? (root.width - width) / 2 : AppTheme.r(16)
                    anchors.verticalCenter: parent.verticalCenter
                    path: item.modelData.icon.length > 0 ? item.modelData.icon : "ui/icons/chevron_right.svg"
                    tint: item.selected ? AppTheme.accent : AppTheme.lightGrey
                    size: AppTheme.r(20)
                }
                Text {
                    visible: !root.collapsed
                    anchors.left: glyph.right
                    anchors.leftMargin: AppTheme.r(12)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.label
                    color: item.selected ? AppTheme.accent : AppTheme.lightGrey
                    font: AppTextStyle.largeText(13, item.selected ? Font.DemiBold : Font.Normal)
                    elide: Text.ElideRight
                }
                ClickArea {
                    id: area
                    objectName: "navigationItemArea"
                    hoverTint: false
                    // Collapsed, the icon alone says nothing: the label is the tooltip.
                    toolTip: root.collapsed ? item.modelData.label : ""
                    // The entry's Tab stop, so the reader's menu item.
                    Accessible.role: Accessible.MenuItem
                    accessibleName: item.modelData.label
                    Accessible.checkable: true
                    Accessible.checked: item.selected
                    onActivated: root.controller.onTap(item.index)
                }
            }
        }
        // The changes waiting for the user's decision: an entry only while
        // there are any, so the five sections stay as they are otherwise.
        Rectangle {
            id: pending
            objectName: "navigationPendingChanges"
            readonly property SyncIndicatorController sync: Controllers.syncIndicator
            readonly property int count: sync && sync.shown ? sync.setAside : 0
            readonly property bool selected: Router.currentPath === "/pending-changes"
            readonly property string label: Tr.text("pendingTitle", Tr.revision)
            visible: count > 0
            width: parent.width
            height: AppTheme.r(40)
            color: selected ? Qt.rgba(0.19, 0.74, 0.59, 0.16) : (pendingArea.containsMouse ? "#323744" : "transparent")

            Rectangle {
                visible: pending.selected
                width: 3
                height: parent.height
                color: AppTheme.accent
            }
            TintedIcon {
                id: pendingGlyph
                x: root.collapsed ? (root.width - width) / 2 : AppTheme.r(16)
                anchors.verticalCenter: parent.verticalCenter
                path: "ui/icons/hourglass.svg"
                tint: pending.selected ? AppTheme.accent : "#F08C3A"
                size: AppTheme.r(20)
            }
            Text {
                visible: !root.collapsed
                anchors.left: pendingGlyph.right
                anchors.leftMargin: AppTheme.r(12)
                anchors.right: pendingBadge.left
                anchors.rightMargin: AppTheme.r(6)
                anchors.verticalCenter: parent.verticalCenter
                text: pending.label
                color: pending.selected ? AppTheme.accent : AppTheme.lightGrey
                font: AppTextStyle.largeText(13, pending.selected ? Font.DemiBold : Font.Normal)
                wrapMode: Text.WordWrap
                maximumLineCount: 2
            }
            Rectangle {
                id: pendingBadge
                visible: !root.collapsed
                anchors.right: parent.right
                anchors.rightMargin: AppTheme.r(10)
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(height, badgeText.implicitWidth + AppTheme.r(10))
                height: AppTheme.r(18)
                radius: height / 2
                color: "#F08C3A"
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    // The count is said by the entry's description.
                    readonly property bool decorative: true
                    text: pending.count
                    color: AppTheme.background
                    font: AppTextStyle.largeText(10, Font.Bold)
                }
            }
            ClickArea {
                id: pendingArea
                objectName: "navigationPendingChangesArea"
                hoverTint: false
                toolTip: root.collapsed ? pending.label : ""
                // The entry's Tab stop, so the reader's menu item, as the
                // sections above are.
                Accessible.role: Accessible.MenuItem
                accessibleName: pending.label
                Accessible.description: pending.sync ? pending.sync.text : ""
                Accessible.checkable: true
                Accessible.checked: pending.selected
                onActivated: pending.sync.openSetAside()
            }
        }
    }

    Column {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottomMargin: AppTheme.r(12)
        spacing: AppTheme.r(8)

        // Collapses the menu to its icons and expands it again.
        Item {
            objectName: "navigationToggle"
            width: parent.width
            height: AppTheme.r(32)
            TintedIcon {
                anchors.centerIn: parent
                path: root.collapsed ? "ui/icons/arrow_right.svg" : "ui/icons/arrow_left.svg"
                tint: AppTheme.lightGrey
                size: AppTheme.r(20)
            }
            ClickArea {
                objectName: "navigationToggleArea"
                toolTip: Tr.text(root.collapsed ? "tipExpandMenu" : "tipCollapseMenu", Tr.revision)
                accessibleName: Tr.text(root.collapsed ? "expandMenu" : "collapseMenu", Tr.revision)
                onActivated: root.toggle()
            }
        }

        Text {
            objectName: "navigationFooter"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            visible: !root.collapsed
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Tr.text("navigationFooter", Tr.revision)
            color: AppTheme.white
            font: AppTextStyle.largeText(10)
            leftPadding: AppTheme.r(6)
            rightPadding: AppTheme.r(6)
            wrapMode: Text.Wrap
        }
    }
}

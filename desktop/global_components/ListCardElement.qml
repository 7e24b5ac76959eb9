import QtQuick
import Brivane.App

// A rounded card whose tap emits tapped(): avatar text, title over subtitle,
// an optional extra column, then the action views, vertically or in a row;
// tags wrap below.
//
// The card is one stop in the Tab order, with the theme's focus ring and a
// hover tint. Enter opens it as a tap does, Delete asks to delete it, and a
// right click, the Menu key or Shift+F10 opens its context menu: open, edit
// and delete, each where the card offers it (`openable`, `editable`,
// `deletable`, answered by tapped(), editRequested(), deleteRequested()).
Rectangle {
    id: root
    property string avatarText
    property string title
    property string subtitle
    property color subtitleColor: AppTheme.lightGrey
    property color cardColor: AppTheme.panel
    property Component extraColumn: null
    property real extraColumnWidth: AppTheme.r(80)
    // The card's buttons, in a row at its right edge.
    property alias actions: actionRow.children
    property var tags: []
    property bool openable: true
    property bool editable: false
    property bool deletable: false
    // Entries of the context menu beyond open, edit and delete.
    property var extraMenuEntries: []
    readonly property alias contextMenu: menu
    // What a reader hears after the card's title: the subtitle, or what a
    // card shows beside it (an amount, a date, a status).
    property string accessibleDescription: root.subtitle.trim()
    signal tapped()
    signal editRequested()
    signal deleteRequested()

    function openContextMenu(x, y) {
        if (menu.entries.length > 0)
            menu.openAt(root, x, y)
    }

    activeFocusOnTab: true
    Keys.onReturnPressed: if (root.openable) root.tapped()
    Keys.onEnterPressed: if (root.openable) root.tapped()
    Keys.onDeletePressed: if (root.deletable) root.deleteRequested()
    Keys.onMenuPressed: root.openContextMenu(AppTheme.r(12), root.height / 2)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            root.openContextMenu(AppTheme.r(12), root.height / 2)
            event.accepted = true
        }
    }

    width: parent ? parent.width : implicitWidth
    height: content.implicitHeight + 2 * AppTheme.r(12)
    radius: AppTheme.r(10)
    color: cardColor
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.accessibleDescription
    Accessible.onPressAction: root.tapped()

    MouseArea {
        id: cardArea
        objectName: "cardArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: root.openable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                root.openContextMenu(mouse.x, mouse.y)
            else
                root.tapped()
        }
        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: AppTheme.hover
            visible: cardArea.containsMouse
        }
    }
    FocusRing {}

    ContextMenu {
        id: menu
        entries: {
            const out = []
            if (root.openable)
                out.push({name: "menuOpen", text: Tr.text("actionOpen", Tr.revision), run: () => root.tapped()})
            if (root.editable)
                out.push({name: "menuEdit", text: Tr.text("actionEdit", Tr.revision), run: () => root.editRequested()})
            if (root.deletable)
                out.push({name: "menuDelete", text: Tr.text("delete", Tr.revision), danger: true,
                          run: () => root.deleteRequested()})
            return out.concat(root.extraMenuEntries)
        }
    }

    Column {
        id: content
        x: AppTheme.r(12)
        y: AppTheme.r(12)
        width: parent.width - 2 * AppTheme.r(12)
        spacing: AppTheme.r(8)

        Row {
            id: mainRow
            width: parent.width
            spacing: AppTheme.r(10)

            Rectangle {
                id: avatar
                visible: root.avatarText.length > 0
                width: AppTheme.r(36)
                height: width
                radius: width / 2
                color: AppTheme.primary
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    // The initials of the title the card is named by.
                    readonly property bool decorative: true
                    anchors.centerIn: parent
                    text: root.avatarText
                    color: AppTheme.white
                    font: AppTextStyle.largeText(13, Font.Bold)
                }
            }
            Column {
                width: mainRow.width - (avatar.visible ? avatar.width + mainRow.spacing : 0)
                       - (extra.active ? root.extraColumnWidth + mainRow.spacing : 0)
                       - (actionRow.width + mainRow.spacing)
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppTheme.r(2)
                Text {
                    width: parent.width
                    text: root.title
                    color: AppTheme.white
                    font: AppTextStyle.largeText(14, Font.DemiBold)
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: root.subtitle
                    visible: text.length > 0
                    color: root.subtitleColor
                    font: AppTextStyle.largeText(12)
                    elide: Text.ElideRight
                }
            }
            Loader {
                id: extra
                active: root.extraColumn !== null
                width: active ? root.extraColumnWidth : 0
                sourceComponent: root.extraColumn
                anchors.verticalCenter: parent.verticalCenter
            }
            Row {
                id: actionRow
                spacing: AppTheme.r(6)
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Flow {
            width: parent.width
            visible: root.tags.length > 0
            spacing: AppTheme.r(6)
            Repeater {
                model: root.tags
                delegate: Rectangle {
                    required property var modelData
                    radius: height / 2
                    color: AppTheme.primary
                    width: tagText.implicitWidth + AppTheme.r(16)
                    height: tagText.implicitHeight + AppTheme.r(6)
                    Text {
                        id: tagText
                        anchors.centerIn: parent
                        text: typeof modelData === "string" ? modelData : (modelData.name || "")
                        color: AppTheme.secondary
                        font: AppTextStyle.largeText(11)
                    }
                }
            }
        }
    }
}

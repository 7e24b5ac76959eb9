import QtQuick
import Brivane.App

// One set-aside change: the record and what happened to it here, why the
// service did not take it, the fields as the user typed them beside the
// service's version (the ones that differ marked), and the two ways out.
// Like the list cards it is one Tab stop with the focus ring; Delete asks to
// discard, and a right click, the Menu key or Shift+F10 opens its menu.
Rectangle {
    id: root
    required property var entry
    signal reapplyRequested()
    signal dismissRequested()

    readonly property bool conflict: entry.state === "conflict"
    readonly property bool twoColumns: entry.hasTheirs && entry.operation !== "delete"
    readonly property color reasonColor: conflict ? "#F0A95A" : AppTheme.outcome

    function openContextMenu(x, y) { menu.openAt(root, x, y) }

    activeFocusOnTab: true
    Keys.onDeletePressed: root.dismissRequested()
    Keys.onMenuPressed: root.openContextMenu(AppTheme.r(12), AppTheme.r(12))
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            root.openContextMenu(AppTheme.r(12), AppTheme.r(12))
            event.accepted = true
        }
    }

    width: parent ? parent.width : implicitWidth
    height: content.implicitHeight + 2 * AppTheme.r(14)
    radius: AppTheme.r(10)
    color: AppTheme.panel
    border.width: 1
    border.color: Qt.rgba(root.reasonColor.r, root.reasonColor.g, root.reasonColor.b, 0.5)

    // An entry of the list, named by its record; its buttons are its actions.
    Accessible.role: Accessible.ListItem
    Accessible.name: entry.title
    Accessible.description: Tr.format("pendingCardDescription", [entry.kind, entry.operationText, entry.reason], Tr.revision)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => root.openContextMenu(mouse.x, mouse.y)
    }
    FocusRing {}

    ContextMenu {
        id: menu
        entries: {
            const out = []
            if (root.entry.canReapply)
                out.push({name: "menuReapply", text: Tr.text("pendingReapply", Tr.revision),
                          run: () => root.reapplyRequested()})
            out.push({name: "menuDismiss", text: Tr.text("pendingDismiss", Tr.revision), danger: true,
                      run: () => root.dismissRequested()})
            return out
        }
    }

    Column {
        id: content
        x: AppTheme.r(14)
        y: AppTheme.r(14)
        width: parent.width - 2 * AppTheme.r(14)
        spacing: AppTheme.r(8)

        Paragraph {
            objectName: "pendingTitle"
            // The card is named by its record's title already.
            Accessible.ignored: true
            width: parent.width
            text: root.entry.title
            color: AppTheme.white
            fontSize: 14
            fontWeight: Font.DemiBold
        }
        Paragraph {
            objectName: "pendingKind"
            width: parent.width
            text: root.entry.kind + " · " + root.entry.operationText
            fontSize: 11
            color: AppTheme.mutedText
        }
        Paragraph {
            objectName: "pendingReason"
            width: parent.width
            text: root.entry.reason
            fontSize: 12
            fontWeight: Font.DemiBold
            color: root.reasonColor
        }

        // The fields: one row each, the user's value beside the service's.
        Column {
            id: table
            objectName: "pendingFields"
            width: parent.width
            spacing: 0
            readonly property real labelWidth: Math.round(width * (root.twoColumns ? 0.24 : 0.34))
            readonly property real valueWidth: root.twoColumns ? (width - labelWidth) / 2 : width - labelWidth

            Row {
                visible: root.twoColumns
                width: parent.width
                Paragraph {
                    width: table.labelWidth
                    text: Tr.text("pendingField", Tr.revision)
                    fontSize: 11
                    fontWeight: Font.DemiBold
                    color: AppTheme.mutedText
                    padding: AppTheme.r(4)
                }
                Paragraph {
                    width: table.valueWidth
                    text: Tr.text("pendingMine", Tr.revision)
                    fontSize: 11
                    fontWeight: Font.DemiBold
                    color: AppTheme.mutedText
                    padding: AppTheme.r(4)
                }
                Paragraph {
                    width: table.valueWidth
                    text: Tr.text("pendingTheirs", Tr.revision)
                    fontSize: 11
                    fontWeight: Font.DemiBold
                    color: AppTheme.mutedText
                    padding: AppTheme.r(4)
                }
            }

            Repeater {
                model: root.entry.rows
                delegate: Rectangle {
                    id: fieldRow
                    required property var modelData
                    required property int index
                    objectName: "pendingField_" + modelData.key
                    readonly property bool differs: modelData.differs
                    width: table.width
                    height: Math.max(labelCell.implicitHeight, mineCell.implicitHeight, theirsCell.implicitHeight)
                    // One line for a reader: the field, the user's value and,
                    // when shown, the service's; the cells are not read apart.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: root.twoColumns
                        ? Tr.format("pendingRowReadBoth", [labelCell.text, mineCell.text, theirsCell.text], Tr.revision)
                        : Tr.format("pendingRowRead", [labelCell.text, mineCell.text], Tr.revision)
                    Accessible.description: differs ? Tr.text("pendingDiffers", Tr.revision) : ""
                    radius: AppTheme.r(4)
                    // What differs is tinted, so the eye goes to it first.
                    color: differs ? Qt.rgba(0.94, 0.66, 0.35, 0.14) : (index % 2 === 0 ? Qt.rgba(1, 1, 1, 0.03) : "transparent")
                    Row {
                        Paragraph {
                            id: labelCell
                            Accessible.ignored: true
                            width: table.labelWidth
                            text: fieldRow.modelData.label
                            fontSize: 12
                            color: AppTheme.mutedText
                            padding: AppTheme.r(4)
                        }
                        Paragraph {
                            id: mineCell
                            objectName: "pendingMineValue"
                            Accessible.ignored: true
                            width: table.valueWidth
                            text: fieldRow.modelData.mine.length > 0 ? fieldRow.modelData.mine : "–"
                            fontSize: 12
                            fontWeight: fieldRow.differs ? Font.DemiBold : Font.Normal
                            color: AppTheme.white
                            padding: AppTheme.r(4)
                        }
                        Paragraph {
                            id: theirsCell
                            objectName: "pendingTheirsValue"
                            Accessible.ignored: true
                            visible: root.twoColumns
                            width: visible ? table.valueWidth : 0
                            text: fieldRow.modelData.theirs.length > 0 ? fieldRow.modelData.theirs : "–"
                            fontSize: 12
                            color: AppTheme.lightGrey
                            padding: AppTheme.r(4)
                        }
                    }
                }
            }
        }

        Flow {
            width: parent.width
            spacing: AppTheme.r(8)
            CustomButton {
                objectName: "reapplyButton"
                visible: root.entry.canReapply
                text: Tr.text("pendingReapply", Tr.revision)
                analyticsName: "Apply My Version Again"
                color: AppTheme.cta
                radius: AppTheme.r(8)
                fontSize: 12
                implicitHeight: AppTheme.r(34)
                onClicked: root.reapplyRequested()
            }
            CustomButton {
                objectName: "dismissButton"
                text: Tr.text("pendingDismiss", Tr.revision)
                analyticsName: "Discard My Change"
                color: AppTheme.primary
                radius: AppTheme.r(8)
                fontSize: 12
                implicitHeight: AppTheme.r(34)
                onClicked: root.dismissRequested()
            }
        }
    }
}

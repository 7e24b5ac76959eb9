import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// Lays its elements out in rows of twelve columns (the rule is
// FormRows.layout) and shows the rows in a scrolling column as wide as the
// window.
Flickable {
    id: root
    property list<FormElementModel> elements
    // Rows as laid out: lists of {index, flex} and {spacer}.
    property var rows: []

    readonly property real gap: AppTheme.r(20)
    contentHeight: column.implicitHeight + 2 * AppTheme.r(20)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    // Tab through a long form keeps the focused field in sight.
    FocusFollower { flickable: root }

    // In a narrow window a field that would get less than `narrowest` takes
    // twice its columns, so a drop-down's value is not cut; the rows are laid
    // out again only when that changes, not at every step of a resize.
    readonly property real narrowest: AppTheme.r(160)
    readonly property real columnWidth: (Math.min(width - 2 * AppTheme.r(20), readableWidth) - 2 * AppTheme.r(20)) / 12
    readonly property string columnsKey: {
        const columns = []
        for (let i = 0; i < elements.length; ++i) {
            const col = elements[i].col
            columns.push(col < 12 && col * columnWidth < narrowest ? Math.min(12, col * 2) : col)
        }
        return columns.join(",")
    }
    onColumnsKeyChanged: rows = FormRows.layout(columnsKey.length > 0 ? columnsKey.split(",").map(Number) : [])
    Component.onCompleted: rows = FormRows.layout(columnsKey.length > 0 ? columnsKey.split(",").map(Number) : [])

    // In a very wide window the fields keep a readable width, centred.
    readonly property real readableWidth: AppTheme.r(560)
    Column {
        id: column
        width: Math.min(root.width - 2 * AppTheme.r(20), root.readableWidth)
        x: (root.width - width) / 2
        y: AppTheme.r(20)

        Repeater {
            model: root.rows
            delegate: Item {
                id: rowItem
                objectName: "formRow"
                required property var modelData
                readonly property var cells: modelData
                // A space closing a row is not drawn, so every row ends at the
                // same right edge as a full-width one.
                readonly property bool endsInSpace: cells.length > 0 && cells[cells.length - 1].spacer === true
                readonly property int spacers: cells.filter(c => c.spacer).length - (endsInSpace ? 1 : 0)
                readonly property int flexTotal: cells.reduce((sum, c) => sum + (c.spacer ? 0 : c.flex), 0)
                readonly property real innerWidth: width - 2 * AppTheme.r(10)
                readonly property real flexUnit: flexTotal > 0 ? Math.max(0, innerWidth - spacers * root.gap) / flexTotal : 0
                width: column.width
                height: rowLayout.implicitHeight + 2 * AppTheme.r(20)

                Row {
                    id: rowLayout
                    x: AppTheme.r(10)
                    y: AppTheme.r(20)
                    Repeater {
                        model: rowItem.cells
                        delegate: Item {
                            objectName: modelData.spacer ? "formSpacer" : "formCell"
                            required property var modelData
                            required property int index
                            property int flex: modelData.spacer ? 0 : modelData.flex
                            width: !modelData.spacer ? rowItem.flexUnit * modelData.flex
                                 : (index === rowItem.cells.length - 1 ? 0 : root.gap)
                            // A Row skips items of no height: a space needs one to keep its width.
                            height: modelData.spacer ? 1 : childrenRect.height
                            Component.onCompleted: {
                                if (modelData.spacer)
                                    return
                                const field = root.elements[modelData.index].field
                                if (field) {
                                    field.parent = this
                                    field.width = Qt.binding(() => width)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

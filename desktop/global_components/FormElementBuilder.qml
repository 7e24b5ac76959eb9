import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// Lays its elements out in rows of twelve columns once, when first shown
// (the rule is FormRows.layout), and shows the rows in a scrolling column
// as wide as the window.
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

    Component.onCompleted: {
        const columns = []
        for (let i = 0; i < elements.length; ++i)
            columns.push(elements[i].col)
        rows = FormRows.layout(columns)
    }

    Column {
        id: column
        x: AppTheme.r(20)
        y: AppTheme.r(20)
        width: root.width - 2 * AppTheme.r(20)

        Repeater {
            model: root.rows
            delegate: Item {
                id: rowItem
                objectName: "formRow"
                required property var modelData
                readonly property var cells: modelData
                readonly property int spacers: cells.filter(c => c.spacer).length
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
                            property int flex: modelData.spacer ? 0 : modelData.flex
                            width: modelData.spacer ? root.gap : rowItem.flexUnit * modelData.flex
                            height: childrenRect.height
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

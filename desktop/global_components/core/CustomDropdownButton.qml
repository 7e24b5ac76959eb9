import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A labelled drop-down over a ChoiceInputController: the controller holds
// the choice (an item's `valueKey` value, or the item itself for plain texts)
// and the message its form's rule gives; this only shows them.
Column {
    id: root

    property string label
    property string hint
    property var items: []
    property string displayKey
    property string valueKey
    property ChoiceInputController choice: null
    readonly property int selectedIndex: root.indexOfValue(root.choice ? root.choice.value : undefined)
    readonly property var selection: root.selectedIndex >= 0 ? root.items[root.selectedIndex] : undefined
    readonly property string errorText: root.choice ? root.choice.errorText : ""

    signal changed(var item)

    spacing: AppTheme.r(6)
    width: parent ? parent.width : implicitWidth

    function display(item) {
        if (item === undefined || item === null)
            return ""
        if (root.displayKey.length === 0)
            return String(item)
        const value = item[root.displayKey]
        return value === undefined || value === null ? "" : String(value)
    }
    function valueOf(item) {
        return root.valueKey.length === 0 ? item : item[root.valueKey]
    }
    function indexOfValue(value) {
        if (value === undefined || value === null)
            return -1
        for (let i = 0; i < root.items.length; ++i) {
            if (root.valueOf(root.items[i]) == value)
                return i
        }
        return -1
    }
    function choose(index) {
        const item = root.items[index]
        if (root.choice)
            root.choice.value = root.valueOf(item)
        if (item !== undefined && item !== null && item !== "")
            root.changed(item)
    }

    Text {
        text: root.label
        visible: root.label.length > 0
        color: AppTheme.lightGrey
        font: AppTextStyle.largeText(13, Font.Bold)
    }

    ComboBox {
        id: box
        objectName: "dropdown"
        Accessible.name: root.label.length > 0 ? root.label : root.hint
        // What it holds, then what is wrong with it. Before a pick it shows
        // the hint, which is not said again when it is the label itself.
        readonly property string heldText: currentIndex < 0 && root.hint === Accessible.name ? "" : displayText
        Accessible.description: [box.heldText, root.errorText].filter(part => part.length > 0).join("\n")
        // A reader opens the list as a click does; its choices then read
        // and press as buttons of their own.
        Accessible.onPressAction: box.popup.open()
        width: parent.width
        model: root.items.map(root.display)
        currentIndex: root.selectedIndex
        displayText: currentIndex < 0 ? root.hint : root.display(root.selection)
        font: AppTextStyle.largeText(14)
        onActivated: index => root.choose(index)
        contentItem: Text {
            leftPadding: AppTheme.r(10)
            text: box.displayText
            color: box.currentIndex < 0 ? AppTheme.mutedText : AppTheme.white
            font: box.font
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            implicitHeight: AppTheme.r(40)
            color: AppTheme.inputFill
            radius: AppTheme.r(4)
            border.width: root.errorText.length > 0 ? 1 : 0
            border.color: AppTheme.outcome
            FocusRing { shown: box.visualFocus }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        delegate: ItemDelegate {
            width: box.width
            // The shown text is drawn by contentItem; this names the choice,
            // and a reader's press picks it as a click does.
            text: modelData
            Accessible.onPressAction: clicked()
            highlighted: box.highlightedIndex === index
            contentItem: Text {
                text: modelData
                color: AppTheme.white
                font: box.font
                elide: Text.ElideRight
            }
            background: Rectangle { color: highlighted ? AppTheme.accent : AppTheme.panel }
        }
        popup.background: Rectangle { color: AppTheme.panel; radius: AppTheme.r(4) }
        DropdownListForReaders { box: box; name: box.Accessible.name }
    }

    Text {
        text: root.errorText
        visible: text.length > 0
        color: AppTheme.outcome
        font: AppTextStyle.largeText(11)
    }
}

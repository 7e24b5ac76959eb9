import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A labelled drop-down. Items are texts, or objects whose `displayKey` value
// is shown. With nothing chosen it fails validation with "This field is
// required".
Column {
    id: root

    property string label
    property string hint
    property var items: []
    property string displayKey
    property var initialItem: undefined
    property var selection: initialItem
    property FormKey formKey: null
    property string errorText: ""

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
    function validate() {
        root.errorText = (root.selection === undefined || root.selection === null) ? "This field is required" : ""
        return root.errorText.length === 0
    }
    function choose(index) {
        const item = root.items[index]
        root.selection = item
        if (item !== undefined && item !== null && item !== "")
            root.changed(item)
    }

    Component.onCompleted: if (root.formKey) root.formKey.registerField(root)
    Component.onDestruction: if (root.formKey) root.formKey.unregisterField(root)

    Text {
        text: root.label
        visible: root.label.length > 0
        color: AppTheme.lightGrey
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.sp(13)
        font.weight: Font.Bold
    }

    ComboBox {
        id: box
        objectName: "dropdown"
        width: parent.width
        model: root.items.map(root.display)
        currentIndex: root.items.indexOf(root.selection)
        displayText: currentIndex < 0 ? root.hint : root.display(root.selection)
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.sp(14)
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
        }
        delegate: ItemDelegate {
            width: box.width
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
    }

    Text {
        text: root.errorText
        visible: text.length > 0
        color: AppTheme.outcome
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.sp(11)
    }
}

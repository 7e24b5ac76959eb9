import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The search line above a list: what is typed goes to the page controller's
// search input, whose filter model narrows the list as one types.
Rectangle {
    id: root
    property TextInputController controller
    property string placeholder
    readonly property alias input: field

    function focusSearch() {
        field.forceActiveFocus()
        field.selectAll()
    }

    width: parent ? parent.width : implicitWidth
    height: AppTheme.r(40)
    radius: AppTheme.r(8)
    color: AppTheme.inputFill
    border.width: field.activeFocus ? 1 : 0
    border.color: AppTheme.accent
    FocusRing { shown: field.activeFocus }

    TintedIcon {
        id: glass
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.r(10)
        anchors.verticalCenter: parent.verticalCenter
        path: "ui/icons/search.svg"
        tint: AppTheme.mutedText
        size: AppTheme.r(18)
    }
    TextField {
        id: field
        objectName: "searchText"
        Accessible.name: root.placeholder
        Accessible.searchEdit: true
        anchors.left: glass.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: AppTheme.r(4)
        text: root.controller ? root.controller.text : ""
        color: AppTheme.white
        font: AppTextStyle.largeText(14)
        selectionColor: AppTheme.accent
        background: null
        onTextChanged: {
            if (root.controller && root.controller.text !== text)
                root.controller.text = text
        }
        // The placeholder is drawn here rather than given to the field: Qt
        // hands a field's placeholder to a reader as its description, and
        // the placeholder is already the field's name, so it was said twice.
        Text {
            objectName: "searchPlaceholder"
            x: field.leftPadding
            y: field.topPadding
            width: field.width - field.leftPadding - field.rightPadding
            height: field.height - field.topPadding - field.bottomPadding
            verticalAlignment: field.verticalAlignment
            visible: field.length === 0 && field.preeditText.length === 0
            text: root.placeholder
            color: AppTheme.mutedText
            font: field.font
            elide: Text.ElideRight
        }
    }
}

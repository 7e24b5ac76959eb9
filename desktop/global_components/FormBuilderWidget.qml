import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A form page: the element builder filling the height, and fixed to the
// bottom edge an accent action bar that shows a spinner while loading and
// the button title otherwise. A tap on the bar emits tapped(), also while
// loading. While an on-screen keyboard is up, a button at the bottom right
// hides it. Enter in any one-line field of the form (or Ctrl+Enter in a
// notes field, where Enter starts a new line) is a tap on the bar, and the
// bar itself takes the focus in the Tab order.
Item {
    id: root
    property FormKey formKey
    property alias elements: builder.elements
    property string buttonTitle
    property bool loading: false
    signal tapped()

    // Called by the fields inside (CustomTextFormField) for Ctrl+Enter.
    function submitFromKeys() { root.tapped() }
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()

    FormElementBuilder {
        id: builder
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: saveError.visible ? saveError.top : bar.top
    }

    // Why the last save was not stored; the fields above keep what was typed.
    Rectangle {
        id: saveError
        objectName: "formSaveError"
        readonly property string text: root.formKey ? root.formKey.saveError : ""
        visible: text.length > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        height: visible ? message.implicitHeight + 2 * AppTheme.r(10) : 0
        color: Qt.rgba(AppTheme.outcome.r, AppTheme.outcome.g, AppTheme.outcome.b, 0.18)
        Rectangle {
            width: AppTheme.r(3)
            height: parent.height
            color: AppTheme.outcome
        }
        Text {
            id: message
            x: AppTheme.r(16)
            width: parent.width - 2 * AppTheme.r(16)
            anchors.verticalCenter: parent.verticalCenter
            text: saveError.text
            color: AppTheme.white
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: AppTextStyle.largeText(13)
        }
    }

    Rectangle {
        id: bar
        objectName: "formActionBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: AppTheme.r(48)
        color: AppTheme.accent
        BusyIndicator {
            anchors.centerIn: parent
            running: root.loading
            visible: root.loading
            height: parent.height * 0.7
            width: height
        }
        Text {
            anchors.centerIn: parent
            visible: !root.loading
            text: root.buttonTitle
            color: AppTheme.white
            font: AppTextStyle.largeText(15, Font.Bold)
        }
        ClickArea {
            objectName: "formActionBarArea"
            // The bar's Tab stop, so the reader's button (see ClickArea).
            accessibleName: root.buttonTitle
            onActivated: root.tapped()
        }
    }

    CircleButton {
        visible: Qt.inputMethod.visible
        anchors.right: parent.right
        anchors.bottom: bar.top
        anchors.margins: AppTheme.r(12)
        iconPath: "ui/icons/keyboard_hide.svg"
        toolTip: Tr.text("tipHideKeyboard", Tr.revision)
        onClicked: root.forceActiveFocus()
    }
}

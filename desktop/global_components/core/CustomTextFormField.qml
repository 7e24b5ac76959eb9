import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A labelled text input bound to a TextInputController. On first show it
// writes `initialText` (or "") into the controller. The message under the
// field is the controller's: its form's C++ rule sets it.
Column {
    id: root

    property string label
    // What a screen reader calls the field: its label, or a name given by a
    // screen whose heading stands in for the label.
    property string accessibleName: label
    // Bold like the drop-downs' and date boxes' labels, so a form's labels look alike.
    property int labelWeight: Font.Bold
    property TextInputController controller
    property bool password: false
    property bool digitsOnly: false
    property int inputLengthLimit: -1
    property int maxLines: 1
    property var initialText: undefined
    property int inputMethodHints: Qt.ImhNone
    property real fontSize: 14
    property int enterKeyType: Qt.EnterKeyDefault
    property int maxLengthWithCounter: -1

    readonly property string errorText: root.controller ? root.controller.errorText : ""
    property bool obscured: true
    readonly property bool multiline: maxLines > 1
    readonly property Item input: multiline ? area : field
    readonly property string text: multiline ? area.text : field.text

    signal textEdited(string text)
    signal accepted()

    // Ctrl+Enter in a notes field: the form around it is submitted (Enter
    // itself starts a new line there).
    function submitForm() {
        root.accepted()
        for (let up = root.parent; up; up = up.parent) {
            if (typeof up.submitFromKeys === "function") {
                up.submitFromKeys()
                return
            }
        }
    }

    spacing: AppTheme.r(6)
    width: parent ? parent.width : implicitWidth

    Component.onCompleted: {
        if (root.controller)
            root.controller.text = root.initialText !== undefined && root.initialText !== null ? root.initialText : ""
    }

    // Read just before the field: Qt gives a field that hides its text (a
    // password) no name of its own, so a reader names it by this label.
    Text {
        objectName: "fieldLabel"
        text: root.label
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        visible: root.label.length > 0
        color: AppTheme.lightGrey
        font: AppTextStyle.largeText(13, root.labelWeight)
    }

    Item {
        objectName: "passwordBox"
        width: parent.width
        height: root.multiline ? area.height : field.implicitHeight
        // Qt hands a reader the text of a password field as it stands; so a
        // password is read as this box instead, named by the label, marked
        // as a password and holding no text at all.
        Accessible.ignored: !root.password
        Accessible.role: Accessible.EditableText
        Accessible.name: root.accessibleName
        Accessible.description: root.errorText
        Accessible.passwordEdit: true
        Accessible.focusable: true
        Accessible.focused: field.activeFocus
        Accessible.onPressAction: field.forceActiveFocus()

        // Several lines: grows with its text up to maxLines, then scrolls.
        TextArea {
            id: area
            objectName: "textArea"
            Accessible.ignored: !root.multiline
            Accessible.name: root.accessibleName
            Accessible.description: root.errorText
            visible: root.multiline
            width: parent.width
            height: Math.min(implicitHeight, topPadding + bottomPadding + root.maxLines * font.pixelSize * 1.4)
            // Only a several-line field holds the text here (never a password).
            text: root.multiline && root.controller ? root.controller.text : ""
            wrapMode: TextEdit.Wrap
            color: AppTheme.white
            font: AppTextStyle.largeText(root.fontSize)
            selectionColor: AppTheme.accent
            selectedTextColor: AppTheme.white
            padding: AppTheme.r(9)
            inputMethodHints: root.inputMethodHints
            // Tab and Shift+Tab leave the field as they leave any other; a
            // tab character is not something these notes need.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                    const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
                    const next = area.nextItemInFocusChain(forward)
                    if (next)
                        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    event.accepted = true
                } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                           && (event.modifiers & Qt.ControlModifier)) {
                    root.submitForm()
                    event.accepted = true
                }
            }
            background: Rectangle {
                color: AppTheme.inputFill
                radius: AppTheme.r(4)
                border.width: area.activeFocus ? 1 : 0
                border.color: root.errorText.length > 0 ? AppTheme.outcome : AppTheme.accent
                FocusRing { shown: area.activeFocus }
            }
            onTextChanged: {
                if (!root.multiline)
                    return
                const limit = root.maxLengthWithCounter > 0 ? root.maxLengthWithCounter : root.inputLengthLimit
                if (limit > 0 && text.length > limit) {
                    remove(limit, text.length)
                    return
                }
                if (root.controller && root.controller.text !== text)
                    root.controller.text = text
                if (activeFocus)
                    root.textEdited(text)
            }
        }

        TextField {
            id: field
            objectName: "textField"
            Accessible.ignored: root.password
            Accessible.name: root.accessibleName
            Accessible.description: root.errorText
            visible: !root.multiline
            width: parent.width
            text: root.controller ? root.controller.text : ""
            color: AppTheme.white
            font: AppTextStyle.largeText(root.fontSize)
            placeholderTextColor: AppTheme.mutedText
            selectionColor: AppTheme.accent
            selectedTextColor: AppTheme.white
            leftPadding: AppTheme.r(10)
            rightPadding: root.password ? eye.width + AppTheme.r(14) : AppTheme.r(10)
            topPadding: AppTheme.r(9)
            bottomPadding: AppTheme.r(9)
            echoMode: root.password && root.obscured ? TextInput.Password : TextInput.Normal
            inputMethodHints: root.inputMethodHints | (root.digitsOnly ? Qt.ImhDigitsOnly : 0)
            maximumLength: root.maxLengthWithCounter > 0 ? root.maxLengthWithCounter
                                                          : (root.inputLengthLimit > 0 ? root.inputLengthLimit : 32767)
            validator: root.digitsOnly ? digits : null
            EnterKey.type: root.enterKeyType
            background: Rectangle {
                // As tall as a drop-down or a date box, so a row of fields lines up.
                implicitHeight: AppTheme.r(40)
                color: AppTheme.inputFill
                radius: AppTheme.r(4)
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: field.activeFocus ? 2 : 1
                    color: root.errorText.length > 0 ? AppTheme.outcome
                                                     : (field.activeFocus ? AppTheme.accent : "#3A4150")
                }
                FocusRing { shown: field.activeFocus }
            }
            onTextChanged: {
                if (root.multiline)
                    return
                if (root.controller && root.controller.text !== text)
                    root.controller.text = text
            }
            onTextEdited: root.textEdited(text)
            onAccepted: root.accepted()
        }

        RegularExpressionValidator {
            id: digits
            regularExpression: /[0-9]*/
        }

        // Shows the text while it is shown (open eye), hides it otherwise
        // (crossed-out eye). Fields start hidden.
        Item {
            id: eye
            objectName: "eyeToggle"
            visible: root.password
            width: AppTheme.r(28)
            height: width
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.r(6)
            anchors.verticalCenter: parent.verticalCenter
            TintedIcon {
                anchors.centerIn: parent
                path: root.obscured ? "ui/icons/eye_off.svg" : "ui/icons/eye.svg"
                tint: AppTheme.lightGrey
                size: AppTheme.r(18)
            }
            ClickArea {
                objectName: "eyeToggleArea"
                radius: width / 2
                toolTip: Tr.text(root.obscured ? "tipShowPassword" : "tipHidePassword", Tr.revision)
                accessibleName: Tr.text(root.obscured ? "showPassword" : "hidePassword", Tr.revision)
                onActivated: root.obscured = !root.obscured
            }
        }
    }

    Item {
        width: parent.width
        height: Math.max(error.implicitHeight, counter.implicitHeight)
        visible: error.text.length > 0 || counter.visible
        Text {
            id: error
            objectName: "errorText"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors.left: parent.left
            anchors.right: counter.left
            text: root.errorText
            color: AppTheme.outcome
            wrapMode: Text.Wrap
            font: AppTextStyle.largeText(11)
        }
        Text {
            id: counter
            anchors.right: parent.right
            visible: root.maxLengthWithCounter > 0
            text: root.text.length + "/" + root.maxLengthWithCounter
            color: AppTheme.mutedText
            font: AppTextStyle.largeText(11)
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// Six cells of one digit each. Typing moves to the next cell, Backspace in
// an empty cell to the previous one; pasting a code fills the cells. Every
// change reports the whole code as typed.
Row {
    id: root
    property TextInputController controller
    readonly property int count: 6
    signal codeChanged(string code)

    spacing: AppTheme.r(8)
    readonly property real cellWidth: (width - (count - 1) * spacing) / count

    function code() {
        let value = ""
        for (let i = 0; i < count; ++i)
            value += cells.itemAt(i) ? cells.itemAt(i).text : ""
        return value
    }
    function publish() {
        const value = code()
        if (controller)
            controller.text = value
        root.codeChanged(value)
    }
    function fill(from, digits) {
        for (let i = 0; i < digits.length && from + i < count; ++i)
            cells.itemAt(from + i).text = digits[i]
        const next = Math.min(from + digits.length, count - 1)
        cells.itemAt(next).forceActiveFocus()
    }

    Repeater {
        id: cells
        model: root.count
        delegate: TextField {
            id: cell
            required property int index
            objectName: "codeCell" + index
            width: root.cellWidth
            height: width * 1.15
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            color: AppTheme.white
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.sp(18)
            font.weight: Font.Bold
            padding: 0
            background: Rectangle {
                radius: AppTheme.r(6)
                color: AppTheme.inputFill
                border.width: cell.activeFocus ? 2 : 1
                border.color: cell.activeFocus ? AppTheme.accent : "#3A4150"
            }
            onTextEdited: {
                if (text.length > 1) {
                    // A paste or a second digit: spread over the following cells.
                    const digits = text
                    text = digits[0]
                    root.fill(index + 1, digits.slice(1))
                } else if (text.length === 1 && index + 1 < root.count) {
                    cells.itemAt(index + 1).forceActiveFocus()
                }
                root.publish()
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Backspace && text.length === 0 && index > 0) {
                    const previous = cells.itemAt(index - 1)
                    previous.text = ""
                    previous.forceActiveFocus()
                    root.publish()
                    event.accepted = true
                }
            }
        }
    }

    Component.onCompleted: {
        const existing = controller ? controller.text : ""
        for (let i = 0; i < count; ++i)
            cells.itemAt(i).text = i < existing.length ? existing[i] : ""
    }
}

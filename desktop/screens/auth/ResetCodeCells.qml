import QtQuick
import Brivane.App

// Six boxes of one digit each that behave as one field. Every key, click and
// paste goes to the entry (C++), which decides what the boxes hold and which
// box is next; the boxes only show its code and cursor.
Row {
    id: root
    property ResetCodeEntry entry
    readonly property int count: entry ? entry.length : 6
    readonly property string code: entry ? entry.code : ""
    // Enter in the boxes.
    signal accepted()

    spacing: AppTheme.r(8)
    readonly property real cellWidth: (width - (count - 1) * spacing) / count

    activeFocusOnTab: true
    Accessible.role: Accessible.EditableText
    Accessible.name: Tr.text("enterCode", Tr.revision)
    Accessible.description: root.code

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            root.accepted()
            event.accepted = true
            return
        }
        event.accepted = root.entry ? root.entry.handleKey(event.key, event.modifiers, event.text) : false
    }

    Repeater {
        model: root.count
        delegate: Rectangle {
            id: cell
            required property int index
            readonly property bool current: root.activeFocus && root.entry !== null && root.entry.activeBox === index
            readonly property string digit: root.code.charAt(index)
            objectName: "codeCell" + index
            width: root.cellWidth
            height: width * 1.15
            radius: AppTheme.r(6)
            color: AppTheme.inputFill
            border.width: cell.current ? 2 : 1
            border.color: cell.current ? AppTheme.accent : "#3A4150"

            Text {
                objectName: "codeDigit"
                anchors.centerIn: parent
                text: cell.digit
                color: AppTheme.white
                font: AppTextStyle.largeText(18, Font.Bold)
            }

            // The caret of an empty current box: where the next digit goes.
            Rectangle {
                anchors.centerIn: parent
                width: 2
                height: AppTheme.sp(20)
                color: AppTheme.white
                visible: cell.current && cell.digit === ""
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onClicked: {
                    root.forceActiveFocus()
                    if (root.entry)
                        root.entry.select(cell.index)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// A date field: its label, then a box with the date it holds ("MM/dd/yyyy")
// or, while none is picked, a hint. A tap opens month / day / year wheels in
// a bottom sheet; every wheel movement makes the wheels' date the field's
// date at once (`choice.value`, or changed(date) for a caller without a
// choice). The date shown is always the date the form saves.
//
// From the keyboard: the box is a Tab stop (Enter, Space or Down opens the
// wheels); in the sheet, Left and Right (or Tab) go from wheel to wheel, Up
// and Down turn the focused wheel one step, Page Up and Page Down five, and
// Enter or Escape closes the sheet, the focus back on the box. The mouse
// wheel turns the wheel under the pointer.
Column {
    id: root
    property string label
    property ChoiceInputController choice: null
    property var date: choice ? choice.value : undefined
    // 0: the year of the day 1,095 days from today.
    property int lastYear: 0
    readonly property bool opened: sheet.shown
    signal changed(var date)

    function pick(year, month, day) {
        const picked = DateWheels.compose(year, month, day)
        if (root.choice)
            root.choice.value = picked
        else
            root.date = picked
        root.changed(picked)
    }
    // One wheel turned `by` steps: around the ends on a wheel that wraps,
    // stopping at them otherwise.
    function turn(wheel, by) {
        const count = wheel.count
        if (count <= 0)
            return
        wheel.currentIndex = wheel.wrap ? ((wheel.currentIndex + by) % count + count) % count
                                        : Math.max(0, Math.min(count - 1, wheel.currentIndex + by))
    }
    function wheelKey(wheel, event, previous, next) {
        switch (event.key) {
        case Qt.Key_Up: root.turn(wheel, -1); break
        case Qt.Key_Down: root.turn(wheel, 1); break
        case Qt.Key_PageUp: root.turn(wheel, -5); break
        case Qt.Key_PageDown: root.turn(wheel, 5); break
        case Qt.Key_Left: if (previous) previous.forceActiveFocus(Qt.BacktabFocusReason); break
        case Qt.Key_Right: if (next) next.forceActiveFocus(Qt.TabFocusReason); break
        case Qt.Key_Return:
        case Qt.Key_Enter: root.close(); break
        default: return
        }
        event.accepted = true
    }

    component WheelTurner: MouseArea {
        // The mouse wheel turns the wheel under it, one notch a step; clicks
        // and drags go through to the wheel itself.
        property Tumbler wheel: parent
        property real rest: 0
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: event => {
            rest += event.angleDelta.y
            const steps = rest > 0 ? Math.floor(rest / 120) : Math.ceil(rest / 120)
            if (steps !== 0) {
                rest -= steps * 120
                root.turn(wheel, -steps)
            }
        }
    }

    function open() { sheet.shown = true }
    function close() {
        const hadKeys = sheet.shown && sheet.keyboardUsed
        sheet.shown = false
        if (hadKeys)
            boxArea.forceActiveFocus()
    }

    spacing: AppTheme.r(6)
    width: parent ? parent.width : implicitWidth

    Text {
        text: root.label
        visible: text.length > 0
        color: AppTheme.lightGrey
        font: AppTextStyle.largeText(13, Font.Bold)
    }

    Rectangle {
        id: box
        objectName: "dateBox"
        width: parent.width
        height: AppTheme.r(40)
        radius: AppTheme.r(4)
        color: AppTheme.inputFill
        border.width: errorLine.visible ? 1 : 0
        border.color: AppTheme.outcome
        Text {
            id: dateText
            objectName: "dateText"
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.r(10)
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            readonly property string shown: DateWheels.format(root.date)
            text: shown.length > 0 ? shown : Tr.text("selectDate", Tr.revision)
            color: shown.length > 0 ? AppTheme.white : AppTheme.mutedText
            font: AppTextStyle.largeText(14)
            elide: Text.ElideRight
        }
        TintedIcon {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: AppTheme.r(8)
            anchors.verticalCenter: parent.verticalCenter
            path: "ui/icons/chevron_down.svg"
            tint: AppTheme.lightGrey
            size: AppTheme.r(16)
        }
        ClickArea {
            id: boxArea
            objectName: "dateBoxArea"
            hoverTint: false
            // The box's Tab stop, so the reader's drop-down: its label, then the date.
            Accessible.role: Accessible.ComboBox
            accessibleName: root.label.length > 0 ? root.label : Tr.text("selectDate", Tr.revision)
            accessibleDescription: dateText.text
            onActivated: {
                sheet.keyboardUsed = activeFocus
                root.open()
            }
            Keys.onDownPressed: activated()
        }
    }

    Text {
        id: errorLine
        text: root.choice ? root.choice.errorText : ""
        visible: text.length > 0
        color: AppTheme.outcome
        font: AppTextStyle.largeText(11)
    }

    BottomSheet {
        id: sheet
        title: root.label.length > 0 ? root.label : Tr.text("selectDate", Tr.revision)
        onDismissed: root.close()
        // Where the wheels start: the date shown, else today. Wheel moves
        // write only after that positioning.
        property bool armed: false
        // Opened from the keyboard: closing gives the focus back to the box.
        property bool keyboardUsed: false
        initialFocus: months
        onAboutToShow: {
            armed = false
            const start = DateWheels.startOf(root.date)
            months.currentIndex = start.getMonth()
            years.currentIndex = Math.max(0, start.getFullYear() - 2000)
            days.model = DateWheels.daysInMonth(years.model[years.currentIndex], months.currentIndex + 1)
            days.currentIndex = start.getDate() - 1
            armed = true
        }

        Column {
            width: sheet.width
            Rectangle {
                objectName: "datePickerHeader"
                width: parent.width
                height: AppTheme.r(40)
                color: AppTheme.primary
                radius: AppTheme.r(12)
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: AppTheme.r(16)
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.text("select", Tr.revision)
                    color: AppTheme.accent
                    font: AppTextStyle.largeText(14, Font.Bold)
                }
                ClickArea {
                    objectName: "datePickerSelect"
                    activeFocusOnTab: false
                    onActivated: root.close()
                }
            }
            Row {
                id: wheels
                width: parent.width
                height: AppTheme.r(150)
                function moved() {
                    if (!sheet.armed || years.currentIndex < 0 || months.currentIndex < 0 || days.currentIndex < 0)
                        return
                    const year = years.model[years.currentIndex]
                    const dayCount = DateWheels.daysInMonth(year, months.currentIndex + 1)
                    if (days.model !== dayCount) {
                        const keep = days.currentIndex
                        days.model = dayCount
                        days.currentIndex = Math.min(keep, dayCount - 1)
                    }
                    root.pick(year, months.currentIndex + 1, days.currentIndex + 1)
                }
                Tumbler {
                    id: months
                    activeFocusOnTab: true
                    Keys.onPressed: event => root.wheelKey(months, event, null, days)
                    FocusRing {}
                    WheelTurner {}
                    objectName: "monthWheel"
                    width: wheels.width / 2
                    height: parent.height
                    model: DateWheels.monthKeys
                    visibleItemCount: 5
                    onCurrentIndexChanged: wheels.moved()
                    delegate: Text {
                        required property var modelData
                        required property int index
                        text: Tr.text(modelData, Tr.revision)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: AppTheme.white
                        font: AppTextStyle.largeText(15)
                    }
                }
                Tumbler {
                    id: days
                    activeFocusOnTab: true
                    Keys.onPressed: event => root.wheelKey(days, event, months, years)
                    FocusRing {}
                    WheelTurner {}
                    objectName: "dayWheel"
                    width: wheels.width / 4
                    height: parent.height
                    model: 31
                    visibleItemCount: 5
                    onCurrentIndexChanged: wheels.moved()
                    delegate: Text {
                        required property int index
                        text: index + 1
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: AppTheme.white
                        font: AppTextStyle.largeText(15)
                    }
                }
                Tumbler {
                    id: years
                    activeFocusOnTab: true
                    Keys.onPressed: event => root.wheelKey(years, event, days, null)
                    FocusRing {}
                    WheelTurner {}
                    objectName: "yearWheel"
                    model: DateWheels.years(root.lastYear)
                    width: wheels.width / 4
                    height: parent.height
                    visibleItemCount: 5
                    onCurrentIndexChanged: wheels.moved()
                    delegate: Text {
                        required property var modelData
                        text: modelData
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: AppTheme.white
                        font: AppTextStyle.largeText(15)
                    }
                }
            }
        }
    }
}

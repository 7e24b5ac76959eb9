import QtQuick
import Brivane.App

// How long without keyboard or mouse before the running timer asks what to
// do with that time; 0 turns the question off. Typing and Enter (or Tab to
// the button and Space) save it; a number outside the range is refused
// with the range said under the field.
Rectangle {
    id: root

    readonly property IdleMinutesSetting setting: IdleMinutesSetting {}

    radius: AppTheme.r(10)
    color: AppTheme.panel
    implicitHeight: column.implicitHeight + 2 * AppTheme.r(12)

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppTheme.r(12)
        spacing: AppTheme.r(8)

        HeadlineText {
            width: parent.width
            text: Tr.text("idleMinutesTitle", Tr.revision)
            fontSize: 13
            fontWeight: Font.Bold
            maxLines: 1
        }
        Paragraph {
            width: parent.width
            text: Tr.text("idleMinutesHint", Tr.revision).arg(root.setting.most)
            fontSize: 11
            color: AppTheme.mutedText
            maxLines: 3
        }
        Row {
            width: parent.width
            spacing: AppTheme.r(12)
            CustomTextFormField {
                id: field
                objectName: "idleMinutesField"
                accessibleName: Tr.text("idleMinutesTitle", Tr.revision)
                // The rest of the row: the range message below has room.
                width: parent.width - save.width - parent.spacing
                controller: root.setting.input
                initialText: String(root.setting.minutes)
                digitsOnly: true
                inputLengthLimit: 4
                onAccepted: root.setting.apply()
                Accessible.name: Tr.text("idleMinutesTitle", Tr.revision)
            }
            CustomButton {
                id: save
                objectName: "idleMinutesSave"
                color: AppTheme.accent
                radius: AppTheme.r(8)
                text: Tr.text("idleMinutesSave", Tr.revision)
                analyticsName: "Idle Minutes Save"
                onClicked: root.setting.apply()
            }
        }
        Paragraph {
            objectName: "idleMinutesState"
            width: parent.width
            text: root.setting.minutes === 0 ? Tr.text("idleMinutesOff", Tr.revision)
                                             : Tr.text("idleMinutesOn", Tr.revision).arg(root.setting.minutes)
            fontSize: 11
            color: AppTheme.lightGrey
            maxLines: 2
        }
    }
}

import QtQuick
import Brivane.App

// A dialog's message with one more answer under it, for questions with three
// answers: the dialog's own two buttons and this one. The owner (the
// controller that asked) decides what the answer does.
Column {
    id: root
    objectName: "extraChoiceContent"

    property string message: ""
    property string choiceText: ""
    property QtObject owner: null

    width: parent ? parent.width : implicitWidth
    spacing: AppTheme.r(12)

    Text {
        objectName: "extraChoiceMessage"
        width: parent.width
        text: root.message
        color: AppTheme.lightGrey
        font: AppTextStyle.largeText(13)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    DialogButton {
        objectName: "dialogExtraChoice"
        visible: root.choiceText.length > 0
        width: parent.width
        text: root.choiceText
        onClicked: if (root.owner) root.owner.chooseExtra()
    }
}

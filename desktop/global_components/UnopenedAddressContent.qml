import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The middle of the dialog an action shows when the system did not take what
// it handed over (no browser, no mail program): what failed, then the
// address in a read-only field where it can be selected, with a button that
// copies it.
Column {
    id: root
    objectName: "unopenedAddressContent"

    property string message: ""
    property string address: ""
    property string copyText: ""
    property string copiedText: ""
    property bool copied: false

    width: parent ? parent.width : implicitWidth
    spacing: AppTheme.r(12)

    Text {
        objectName: "unopenedMessage"
        width: parent.width
        text: root.message
        color: AppTheme.lightGrey
        font: AppTextStyle.largeText(13)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    TextArea {
        id: addressField
        objectName: "unopenedAddress"
        Accessible.name: root.address
        width: parent.width
        text: root.address
        readOnly: true
        selectByMouse: true
        persistentSelection: true
        wrapMode: TextEdit.WrapAnywhere
        horizontalAlignment: TextEdit.AlignHCenter
        color: AppTheme.white
        selectedTextColor: AppTheme.white
        selectionColor: Qt.rgba(0.19, 0.74, 0.59, 0.45)
        font: AppTextStyle.largeText(13)
        padding: AppTheme.r(8)
        background: Rectangle {
            radius: AppTheme.r(6)
            color: AppTheme.inputFill
            border.width: 1
            border.color: "#3A4150"
        }
    }

    DialogButton {
        objectName: "copyAddressButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.copied ? root.copiedText : root.copyText
        onClicked: {
            addressField.selectAll()
            addressField.copy()
            root.copied = true
        }
    }
}

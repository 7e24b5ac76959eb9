import QtQuick
import Brivane.App

// Draws the dialogs the presenter holds, topmost last, each over a dimmed
// backdrop. A click on the backdrop dismisses the dialog when it may be
// dismissed; Escape does the same. Enter answers it with its confirm button
// (or with the button that has the focus, which takes Enter itself), and
// Tab moves between its buttons: the page behind is out of reach while a
// dialog is open (the root view disables it).
Item {
    id: dialogLayer
    anchors.fill: parent
    visible: repeater.count > 0

    Repeater {
        id: repeater
        model: Dialogs.openDialogs
        delegate: Item {
            id: slot
            required property var modelData
            required property int index
            anchors.fill: parent
            focus: index === repeater.count - 1
            Keys.onEscapePressed: modelData.dismiss()
            Keys.onReturnPressed: modelData.confirm()
            Keys.onEnterPressed: modelData.confirm()
            // Ctrl+Enter in a notes field of the dialog's content.
            function submitFromKeys() { modelData.confirm() }

            Rectangle {
                objectName: "dialogBackdrop"
                anchors.fill: parent
                color: "#99000000"
                MouseArea {
                    anchors.fill: parent
                    onClicked: slot.modelData.dismiss()
                    // A dialog that a click outside closes offers that to a
                    // reader as a "close" button; any other only keeps clicks
                    // from the page.
                    readonly property bool blocksClicks: !slot.modelData.dismissable
                    Accessible.ignored: !slot.modelData.dismissable
                    Accessible.role: Accessible.Button
                    Accessible.name: Tr.text("close", Tr.revision)
                    Accessible.onPressAction: slot.modelData.dismiss()
                }
            }
            Loader {
                anchors.centerIn: parent
                sourceComponent: slot.modelData.kind === "policy" ? policy : common
                Component {
                    id: common
                    CommonDialog { handle: slot.modelData; availableWidth: dialogLayer.width; availableHeight: dialogLayer.height }
                }
                Component {
                    id: policy
                    PolicyDialog { handle: slot.modelData; availableWidth: dialogLayer.width; availableHeight: dialogLayer.height }
                }
            }
        }
    }
}

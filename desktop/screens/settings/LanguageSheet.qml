import QtQuick
import Brivane.App

// The bottom sheet that holds the language panel: over a dimmed page, it
// opens at 60 % of the window's height and can be dragged down to 30 % by
// its handle. A click on the dimmed part or Escape closes it.
Item {
    id: root
    property TranslationController controller
    signal closeRequested()

    readonly property real maxHeight: height * 0.6
    readonly property real minHeight: height * 0.3
    property real sheetHeight: maxHeight

    onVisibleChanged: {
        if (visible) {
            sheetHeight = maxHeight
            sheet.forceActiveFocus()
        }
    }

    Rectangle {
        objectName: "languageSheetBackdrop"
        anchors.fill: parent
        color: "#99000000"
        MouseArea {
            anchors.fill: parent
            onClicked: root.closeRequested()
        }
    }

    Item {
        id: sheet
        objectName: "languageSheet"
        // A reader is told a sheet opened, as with the other sheets: a
        // dialog named by what it asks.
        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.text("chooseLanguage", Tr.revision)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(root.minHeight, Math.min(root.maxHeight, root.sheetHeight))
        focus: true
        Keys.onEscapePressed: root.closeRequested()

        // Clicks on the panel never reach the backdrop.
        MouseArea {
            // Only keeps clicks from reaching what lies behind; not a control.
            readonly property bool blocksClicks: true
            anchors.fill: parent
        }

        LanguageBottomSheetContent {
            anchors.fill: parent
            controller: root.controller
        }

        Rectangle {
            objectName: "languageSheetHandle"
            anchors.top: parent.top
            anchors.topMargin: AppTheme.r(8)
            anchors.horizontalCenter: parent.horizontalCenter
            width: AppTheme.r(48)
            height: AppTheme.r(5)
            radius: height / 2
            color: AppTheme.mutedText
            MouseArea {
                anchors.fill: parent
                anchors.margins: -AppTheme.r(10)
                cursorShape: Qt.SizeVerCursor
                property real startY: 0
                property real startHeight: 0
                onPressed: mouse => {
                    startY = mapToItem(root, mouse.x, mouse.y).y
                    startHeight = sheet.height
                }
                onPositionChanged: mouse => {
                    const y = mapToItem(root, mouse.x, mouse.y).y
                    root.sheetHeight = Math.max(root.minHeight, Math.min(root.maxHeight, startHeight - (y - startY)))
                }
            }
        }
    }
}

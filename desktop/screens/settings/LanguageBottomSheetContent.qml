import QtQuick
import Brivane.App

// The language sheet's panel: the title, a tile per language (the picked
// one strong, the others faint) and the button that applies the pick.
Rectangle {
    id: root
    property TranslationController controller

    color: AppTheme.panel
    // Rounded at the top only: the square bottom half is covered below.
    radius: AppTheme.r(18)
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.radius
        color: parent.color
    }

    Column {
        id: column
        anchors.top: parent.top
        anchors.topMargin: AppTheme.r(28)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 2 * AppTheme.r(20), AppTheme.r(420))
        spacing: AppTheme.r(18)

        HeadlineText {
            objectName: "languageSheetTitle"
            width: parent.width
            text: Tr.text("chooseLanguage", Tr.revision)
            fontSize: 20
            fontWeight: Font.Bold
            color: AppTheme.accent
            maxLines: 1
        }

        GridView {
            id: grid
            objectName: "languageGrid"
            width: parent.width
            readonly property real gap: AppTheme.r(12)
            cellWidth: width / 2
            cellHeight: AppTheme.r(64) + gap
            height: Math.ceil(count / 2) * cellHeight
            interactive: false
            model: root.controller ? root.controller.languages : []
            delegate: Item {
                id: cell
                required property var modelData
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                Rectangle {
                    id: tile
                    objectName: "languageTile" + cell.index
                    readonly property bool selected: root.controller !== null && root.controller.selectedIndex === cell.index
                    anchors.fill: parent
                    anchors.rightMargin: grid.gap
                    anchors.bottomMargin: grid.gap
                    radius: AppTheme.r(10)
                    color: Qt.rgba(AppTheme.accent.r, AppTheme.accent.g, AppTheme.accent.b, selected ? 0.8 : 0.2)
                    activeFocusOnTab: true
                    FocusRing {}
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: cell.modelData.name
                    Accessible.checked: selected
                    Accessible.onPressAction: root.controller.selectedIndex = cell.index
                    Accessible.onToggleAction: root.controller.selectedIndex = cell.index

                    Column {
                        anchors.centerIn: parent
                        spacing: AppTheme.r(4)
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.modelData.badge
                            color: AppTheme.white
                            font: AppTextStyle.largeText(14, Font.Bold)
                        }
                        Text {
                            objectName: "languageName"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.modelData.name
                            color: AppTheme.white
                            font: AppTextStyle.largeText(14, Font.DemiBold)
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.controller.selectedIndex = cell.index
                    }
                    Keys.onReturnPressed: root.controller.selectedIndex = cell.index
                    Keys.onEnterPressed: root.controller.selectedIndex = cell.index
                    Keys.onSpacePressed: root.controller.selectedIndex = cell.index
                }
            }
        }

        CustomButton {
            objectName: "setLanguageButton"
            width: parent.width
            color: AppTheme.accent
            radius: AppTheme.r(8)
            text: Tr.text("setLanguage", Tr.revision)
            analyticsName: "set_language"
            opacity: root.controller && root.controller.busy ? 0.6 : 1.0
            onClicked: root.controller.setLanguage()
        }
    }
}

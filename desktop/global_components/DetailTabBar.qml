import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The tab bar of a detail screen: its labels, an underline under the
// selected one; a tap emits selected(index).
Item {
    id: root
    property var labels: []
    property int currentIndex: 0
    property string namePrefix: "tab"
    signal selected(int index)

    // The next or previous tab, chosen; the focus goes with it.
    function step(by) {
        const next = Math.max(0, Math.min(root.labels.length - 1, root.currentIndex + by))
        if (next === root.currentIndex)
            return
        root.selected(next)
        const tab = tabs.itemAt(next)
        if (tab)
            tab.children[tab.children.length - 1].forceActiveFocus(Qt.TabFocusReason)
    }

    width: parent ? parent.width : implicitWidth
    height: AppTheme.r(40)

    Flickable {
        anchors.fill: parent
        contentWidth: row.width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: row
            height: parent.height
            spacing: AppTheme.r(6)
            Repeater {
                id: tabs
                model: root.labels
                delegate: Item {
                    required property string modelData
                    required property int index
                    objectName: root.namePrefix + index
                    width: label.implicitWidth + AppTheme.r(24)
                    height: row.height
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: modelData
                        color: index === root.currentIndex ? AppTheme.white : AppTheme.mutedText
                        font: AppTextStyle.largeText(14, index === root.currentIndex ? Font.Bold : Font.Normal)
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        color: AppTheme.accent
                        visible: index === root.currentIndex
                    }
                    ClickArea {
                        // The tab's Tab stop, so the reader's tab (see ClickArea).
                        Accessible.role: Accessible.PageTab
                        accessibleName: modelData
                        Accessible.selected: index === root.currentIndex
                        Accessible.selectable: true
                        onActivated: root.selected(index)
                        // Left and right move between the tabs, as in any tab bar.
                        Keys.onLeftPressed: root.step(-1)
                        Keys.onRightPressed: root.step(1)
                    }
                }
            }
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#3A4150" }
}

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
                model: root.labels
                delegate: Item {
                    required property string modelData
                    required property int index
                    objectName: root.namePrefix + index
                    width: label.implicitWidth + AppTheme.r(24)
                    height: row.height
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData
                    Accessible.selected: index === root.currentIndex
                    Accessible.selectable: true
                    Accessible.onPressAction: root.selected(index)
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
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.selected(index)
                    }
                }
            }
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#3A4150" }
}

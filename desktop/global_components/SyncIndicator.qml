import QtQuick
import Brivane.App

// The quiet line on the app bar that says where the account's changes
// stand: all saved, some waiting, the service out of reach since a time, or
// changes that wait for a decision. Nothing pops up: it only changes its
// words and its dot. A click (or Enter) opens the set-aside changes when
// there are any, otherwise tries to send what waits now.
//
// A reader meets it twice: as the window's status line (a status bar whose
// name is the text, renamed when the state turns, which a reader reads when
// asked and does not interrupt for) and as the button that acts.
Item {
    id: root
    objectName: "syncIndicator"
    readonly property SyncIndicatorController sync: Controllers.syncIndicator
    readonly property string kind: sync ? sync.kind : "saved"
    // The widest the bar lets it be; a long line goes on two rows.
    property real maximumWidth: AppTheme.r(400)
    // Off where a bar has no room for it.
    property bool active: true

    visible: active && sync !== null && sync.shown
    width: visible ? Math.min(maximumWidth, row.implicitWidth + 2 * AppTheme.r(10)) : 0
    height: Math.max(AppTheme.r(28), label.implicitHeight + AppTheme.r(8))

    Accessible.role: Accessible.StatusBar
    // Renamed only when the state turns, so counting down a queue does not
    // make a reader speak at every change.
    Accessible.name: sync ? sync.announcement : ""

    readonly property color dotColor: kind === "saved" ? AppTheme.accent
                                    : kind === "waiting" ? AppTheme.secondary
                                    : kind === "offline" ? "#E0A43A" : "#F08C3A"

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.kind === "decision" ? Qt.rgba(0.94, 0.55, 0.23, 0.16) : "transparent"
        border.width: root.kind === "decision" ? 1 : 0
        border.color: root.dotColor
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: AppTheme.r(6)
        Rectangle {
            objectName: "syncIndicatorDot"
            anchors.verticalCenter: parent.verticalCenter
            width: AppTheme.r(8)
            height: width
            radius: width / 2
            color: root.dotColor
        }
        Text {
            id: label
            objectName: "syncIndicatorText"
            width: Math.min(implicitWidth, root.maximumWidth - 2 * AppTheme.r(10) - AppTheme.r(14))
            text: root.sync ? root.sync.text : ""
            color: root.kind === "decision" ? AppTheme.white : AppTheme.lightGrey
            font: AppTextStyle.largeText(11, root.kind === "decision" ? Font.DemiBold : Font.Normal)
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    ClickArea {
        objectName: "syncIndicatorArea"
        radius: height / 2
        toolTip: root.sync ? root.sync.toolTip : ""
        Accessible.name: root.sync ? root.sync.text : ""
        Accessible.description: root.sync ? root.sync.toolTip : ""
        onActivated: if (root.sync) root.sync.activate()
    }
}

import QtQuick
import Brivane.App

// The open track on the dashboard (and on the tracked project's log tab):
// only while a track is open; pause / continue and finish work from here.
// A tap elsewhere on the card (or Enter on it) opens the tracker screen;
// its context menu (a right click, the Menu key, Shift+F10) pauses or
// continues, finishes, or opens the tracker.
Rectangle {
    id: root
    objectName: "dashboardTimerWidget"
    property LogPageController page: null
    readonly property bool running: page ? page.startTracking : false

    visible: page ? page.logStartTracking : false
    width: parent ? parent.width : implicitWidth
    height: visible ? content.implicitHeight + 2 * AppTheme.r(14) : 0
    radius: AppTheme.r(10)
    color: AppTheme.panel

    ClickArea {
        id: cardArea
        objectName: "timerCardArea"
        toolTip: Tr.text("tipOpenTracker", Tr.revision)
        onActivated: root.page.openTracker()
        Keys.onMenuPressed: menu.openAt(cardArea, AppTheme.r(14), AppTheme.r(14))
        Keys.onPressed: event => {
            if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                menu.openAt(cardArea, AppTheme.r(14), AppTheme.r(14))
                event.accepted = true
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => menu.openAt(cardArea, mouse.x, mouse.y)
    }
    ContextMenu {
        id: menu
        entries: [
            {name: "menuPauseTrack", text: root.running ? Tr.text("pause", Tr.revision) : Tr.text("continueText", Tr.revision),
             run: () => root.page.startfinishTimer()},
            {name: "menuFinishTrack", text: Tr.text("finish", Tr.revision), run: () => root.page.finishTimer()},
            {name: "menuOpenTracker", text: Tr.text("tipOpenTracker", Tr.revision), run: () => root.page.openTracker()}
        ]
    }

    Column {
        id: content
        x: AppTheme.r(14)
        y: AppTheme.r(14)
        width: parent.width - 2 * AppTheme.r(14)
        spacing: AppTheme.r(10)

        HeadlineText {
            text: Tr.text("tracker", Tr.revision)
            fontSize: 16
            fontWeight: Font.Bold
        }

        Row {
            width: parent.width
            spacing: AppTheme.r(16)

            // The animation (a Lottie file to parse and a renderer thread) is
            // built only while the card shows, not with every dashboard.
            Loader {
                id: cardTimer
                // 15 % of the window's width.
                width: root.Window.window ? root.Window.window.width * 0.15 : AppTheme.r(120)
                height: Math.min(width, AppTheme.r(110))
                active: root.visible
                sourceComponent: TimerAnimation {
                    objectName: "cardTimer"
                    running: root.running
                    text: root.page ? root.page.seconds : ""
                    fontSize: 22
                }
            }

            Column {
                width: parent.width - cardTimer.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppTheme.r(12)
                Text {
                    objectName: "cardNote"
                    width: parent.width
                    text: Tr.format("taskNote", [root.page && root.page.titleController.text.length > 0
                                                 ? root.page.titleController.text : "--"], Tr.revision)
                    color: AppTheme.lightGrey
                    font: AppTextStyle.largeText(14)
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: AppTheme.r(10)
                    TrackerButton {
                        objectName: "cardPauseButton"
                        text: root.running ? Tr.text("pause", Tr.revision) : Tr.text("continueText", Tr.revision)
                        iconPath: root.running ? "assets/icons/pause.svg" : "assets/icons/play.svg"
                        onTapped: root.page.startfinishTimer()
                    }
                    TrackerButton {
                        objectName: "cardFinishButton"
                        text: Tr.text("finish", Tr.revision)
                        iconPath: "assets/icons/stop.svg"
                        onTapped: root.page.finishTimer()
                    }
                }
            }
        }
    }
}

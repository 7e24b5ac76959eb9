import QtQuick
import Qt.labs.lottieqt
import Brivane.App

// The timer animation with a text over it: animated while `running`, still
// otherwise.
Item {
    id: root
    property bool running: false
    property string text
    property real fontSize: 34

    implicitWidth: AppTheme.r(150)
    implicitHeight: implicitWidth

    LottieAnimation {
        id: animation
        objectName: "timerAnimation"
        anchors.centerIn: parent
        // The file is drawn at its own size (200 x 200); scaled to the box.
        width: 200
        height: 200
        scale: Math.min(root.width, root.height) / 200
        source: "qrc:/assets/json/timer.json"
        loops: LottieAnimation.Infinite
        autoPlay: root.running
        opacity: 0.55
        onStatusChanged: {
            if (status === LottieAnimation.Ready && !root.running)
                gotoAndStop(0)
        }
    }
    onRunningChanged: running ? animation.play() : animation.pause()

    Text {
        objectName: "timerText"
        // The running time, read when a reader asks for it.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        anchors.centerIn: parent
        text: root.text
        color: AppTheme.white
        font: AppTextStyle.largeText(root.fontSize, Font.Bold)
    }
}

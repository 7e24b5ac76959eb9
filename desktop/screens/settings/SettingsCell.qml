import QtQuick
import Brivane.App

// One tile of the settings grid: the icon above the label (and, when the
// tile cannot act on this machine, a note saying so). The whole tile is one
// button, reachable with Tab and pressed with Enter, Return or Space.
Rectangle {
    id: root

    property string iconPath
    property string label
    property string note
    property bool available: true
    property color tileColor: AppTheme.panel

    signal clicked()

    radius: AppTheme.r(10)
    color: area.containsMouse && root.available ? Qt.lighter(root.tileColor, 1.15) : root.tileColor
    opacity: root.available ? 1.0 : 0.55
    activeFocusOnTab: true
    FocusRing {}

    Accessible.role: Accessible.Button
    Accessible.name: root.note.length > 0 ? root.label + " " + root.note : root.label
    Accessible.onPressAction: root.clicked()

    Column {
        anchors.centerIn: parent
        width: parent.width - AppTheme.r(16)
        spacing: AppTheme.r(6)
        TintedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            path: root.iconPath
            tint: AppTheme.lightGrey
            size: AppTheme.r(24)
        }
        Paragraph {
            objectName: "settingsCellLabel"
            width: parent.width
            text: root.label
            fontSize: 12
            fontWeight: Font.DemiBold
            color: AppTheme.white
            horizontalAlignment: Text.AlignHCenter
            maxLines: 2
            // The tile says it as its name.
            Accessible.ignored: true
        }
        Paragraph {
            objectName: "settingsCellNote"
            width: parent.width
            visible: root.note.length > 0
            text: root.note
            fontSize: 10
            color: AppTheme.mutedText
            horizontalAlignment: Text.AlignHCenter
            maxLines: 2
            // The tile says it as its name.
            Accessible.ignored: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.available ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            root.forceActiveFocus()
            root.clicked()
        }
    }

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()
}

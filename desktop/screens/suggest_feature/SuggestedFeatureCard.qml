import QtQuick
import Brivane.App

// One suggestion: the vote badge on the left (green while the user's vote
// is on it), then the title, the description and who suggested it. The
// badge votes; a click anywhere else opens the whole suggestion.
Rectangle {
    id: root

    property string heading
    property string body
    property string author
    property int votes: 0
    property bool voted: false

    signal voteClicked()
    signal openClicked()

    readonly property color markColour: voted ? AppTheme.income : AppTheme.mutedText

    radius: AppTheme.r(10)
    color: area.containsMouse ? Qt.lighter(AppTheme.panel, 1.1) : AppTheme.panel
    implicitHeight: Math.max(badge.height, texts.implicitHeight) + 2 * AppTheme.r(12)
    activeFocusOnTab: true
    FocusRing {}
    Accessible.role: Accessible.Button
    Accessible.name: root.heading
    Accessible.onPressAction: root.openClicked()

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.openClicked()
    }
    Keys.onReturnPressed: root.openClicked()
    Keys.onEnterPressed: root.openClicked()
    Keys.onSpacePressed: root.voteClicked()

    Rectangle {
        id: badge
        objectName: "voteBadge"
        anchors.left: parent.left
        anchors.leftMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        width: AppTheme.r(44)
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: root.markColour
        Accessible.role: Accessible.Button
        Accessible.name: Tr.text("votesOf", Tr.revision).arg(root.votes)
        Accessible.onPressAction: root.voteClicked()

        Column {
            anchors.centerIn: parent
            spacing: 0
            TintedIcon {
                objectName: "voteArrow"
                anchors.horizontalCenter: parent.horizontalCenter
                path: "assets/icons/chevron_left.svg"
                rotation: 90
                tint: root.markColour
                size: AppTheme.r(14)
            }
            Text {
                objectName: "voteCount"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.votes
                color: root.markColour
                font: AppTextStyle.largeText(12, Font.Bold)
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.voteClicked()
        }
    }

    Column {
        id: texts
        anchors.left: badge.right
        anchors.leftMargin: AppTheme.r(12)
        anchors.right: parent.right
        anchors.rightMargin: AppTheme.r(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppTheme.r(4)
        HeadlineText {
            objectName: "suggestionTitle"
            width: parent.width
            text: root.heading
            fontSize: 14
            fontWeight: Font.Bold
            maxLines: 2
        }
        Paragraph {
            objectName: "suggestionDescription"
            width: parent.width
            text: root.body
            fontSize: 12
            maxLines: 2
        }
        Paragraph {
            objectName: "suggestionAuthor"
            width: parent.width
            text: root.author
            fontSize: 10
            color: AppTheme.mutedText
            maxLines: 1
        }
    }
}

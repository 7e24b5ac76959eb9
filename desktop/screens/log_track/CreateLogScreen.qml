import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/create_log": the running track, its project and its note. Space pauses
// or continues, Escape goes back.
ScreenBase {
    id: root
    objectName: "createLogScreen"
    readonly property LogPageController page: Controllers.logPage(root.routeKey)
    readonly property bool running: page ? page.startTracking : false
    readonly property var project: page ? page.project : ({})

    Shortcut {
        sequence: "Space"
        enabled: root.current
        onActivated: root.page.startfinishTimer()
    }
    handlesEscape: true
    onEscapePressed: root.page.back()

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: Component {
            CustomAppBar {
                type: "withLeading"
                title: Tr.text("tracker", Tr.revision)
                onLeadingTapped: root.page.back()
            }
        }

        ScreenFlickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 2 * AppTheme.r(20)

            Column {
                id: column
                y: AppTheme.r(16)
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 2 * AppTheme.r(20), AppTheme.r(460))
                spacing: AppTheme.r(16)

                TimerAnimation {
                    objectName: "trackerTimer"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: AppTheme.r(170)
                    height: width
                    running: root.running
                    text: root.page ? root.page.seconds : ""
                    fontSize: 40
                }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: AppTheme.r(14)
                    CustomButton {
                        objectName: "pauseContinueButton"
                        width: AppTheme.r(150)
                        radius: AppTheme.r(8)
                        color: AppTheme.panel
                        text: root.running ? Tr.text("pause", Tr.revision) : Tr.text("continueText", Tr.revision)
                        iconPath: root.running ? "assets/icons/pause.svg" : "assets/icons/play.svg"
                        analyticsName: "Pause/Continue Log"
                        onClicked: root.page.startfinishTimer()
                    }
                    CustomButton {
                        objectName: "finishButton"
                        width: AppTheme.r(150)
                        radius: AppTheme.r(8)
                        color: AppTheme.outcome
                        text: Tr.text("finish", Tr.revision)
                        iconPath: "assets/icons/stop.svg"
                        analyticsName: "Finish Log"
                        onClicked: root.page.finishTimer()
                    }
                }

                HeadlineText {
                    text: Tr.text("work", Tr.revision)
                    fontSize: 16
                    fontWeight: Font.Bold
                }

                Row {
                    width: parent.width
                    spacing: AppTheme.r(12)
                    Fact {
                        objectName: "clientFact"
                        width: (parent.width - parent.spacing) / 2
                        avatarText: root.project.initials || ""
                        label: Tr.text("client", Tr.revision)
                        value: root.project.clientNameText || ""
                    }
                    Fact {
                        objectName: "startDateFact"
                        width: (parent.width - parent.spacing) / 2
                        iconPath: "assets/icons/calendar-2.svg"
                        label: Tr.text("startDate", Tr.revision)
                        value: root.project.startDateText || "-"
                    }
                }

                Rectangle {
                    width: parent.width
                    height: projectFact.implicitHeight + 2 * AppTheme.r(12)
                    radius: AppTheme.r(10)
                    color: AppTheme.panel
                    Fact {
                        id: projectFact
                        objectName: "projectFact"
                        x: AppTheme.r(12)
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 2 * AppTheme.r(12)
                        iconPath: "assets/icons/project.svg"
                        label: Tr.text("project", Tr.revision)
                        value: root.project.nameText || "-"
                    }
                }

                HeadlineText {
                    text: Tr.text("logNote", Tr.revision)
                    fontSize: 16
                    fontWeight: Font.Bold
                }

                CustomTextFormField {
                    objectName: "logNoteField"
                    accessibleName: Tr.text("logNote", Tr.revision)
                    controller: root.page ? root.page.titleController : null
                    initialText: root.page ? root.page.titleController.text : ""
                    maxLines: 8
                    inputLengthLimit: 250
                }
            }
        }
    }

    // A round avatar (initials or an icon) beside a label over a value.
    component Fact: Row {
        property string avatarText
        property string iconPath
        property string label
        property string value
        spacing: AppTheme.r(10)
        Rectangle {
            id: avatar
            width: AppTheme.r(40)
            height: width
            radius: width / 2
            color: AppTheme.primary
            anchors.verticalCenter: parent.verticalCenter
            Text {
                readonly property bool decorative: true
                anchors.centerIn: parent
                visible: parent.parent.iconPath.length === 0
                text: parent.parent.avatarText
                color: AppTheme.white
                font: AppTextStyle.largeText(14, Font.Bold)
            }
            TintedIcon {
                anchors.centerIn: parent
                visible: path.length > 0
                path: parent.parent.iconPath
                tint: AppTheme.secondary
                size: AppTheme.r(20)
            }
        }
        Column {
            width: parent.width - avatar.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.r(2)
            Text {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                text: parent.parent.label
                color: AppTheme.mutedText
                font: AppTextStyle.largeText(12)
            }
            Text {
                objectName: "factValue"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: parent.width
                text: parent.parent.value
                color: AppTheme.white
                font: AppTextStyle.largeText(14, Font.DemiBold)
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The project's first tab: name, client and dates, the hours logged with
// what they earned (or the effective hourly rate of a fixed budget), and
// the note.
ScreenFlickable {
    id: root
    property ProjectPageController page
    readonly property var project: page ? page.targetProject : ({})
    readonly property var figures: page ? page.figures : ({})
    contentHeight: column.implicitHeight + AppTheme.r(24)

    component Caption: Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: AppTheme.mutedText
        font: AppTextStyle.largeText(11)
    }
    component Value: Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        property real size: 14
        color: AppTheme.white
        font: AppTextStyle.largeText(size, Font.DemiBold)
        elide: Text.ElideRight
    }
    component Divider: Rectangle { width: parent.width; height: 1; color: "#3A4150" }

    Column {
        id: column
        // A readable width in the middle of a very wide window, as the lists are.
        width: AppTheme.readable(root.width - 2 * AppTheme.r(16))
        x: (root.width - width) / 2
        y: AppTheme.r(12)
        spacing: AppTheme.r(12)

        Caption { text: Tr.text("projectName", Tr.revision) }
        HeadlineText {
            objectName: "projectNameText"
            width: parent.width
            text: root.project.name || ""
            fontSize: 22
            fontWeight: Font.Bold
        }
        Divider {}
        HeadlineText { text: Tr.text("details", Tr.revision); fontSize: 15; fontWeight: Font.Bold }
        Row {
            width: parent.width
            spacing: AppTheme.r(12)
            Row {
                width: (parent.width - parent.spacing) / 2
                spacing: AppTheme.r(10)
                Rectangle {
                    id: avatar
                    objectName: "projectClientAvatar"
                    // No avatar without a client name.
                    visible: (root.project.initials || "").length > 0
                    width: AppTheme.r(36)
                    height: width
                    radius: width / 2
                    color: AppTheme.primary
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        readonly property bool decorative: true
                        anchors.centerIn: parent
                        text: root.project.initials || ""
                        color: AppTheme.white
                        font: AppTextStyle.largeText(13, Font.Bold)
                    }
                }
                Column {
                    width: parent.width - (avatar.visible ? avatar.width + parent.spacing : 0)
                    Caption { text: Tr.text("client", Tr.revision) }
                    Value {
                        objectName: "projectClientName"
                        width: parent.width
                        text: root.project.clientNameText || "-"
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                    }
                }
            }
            Row {
                width: (parent.width - parent.spacing) / 2
                spacing: AppTheme.r(10)
                TintedIcon { path: "assets/icons/calendar-2.svg"; tint: AppTheme.accent; size: AppTheme.r(24); anchors.verticalCenter: parent.verticalCenter }
                Column {
                    Caption { text: Tr.text("startDate", Tr.revision) }
                    Value { objectName: "projectStartDate"; text: root.project.startDateText || "-" }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: AppTheme.r(56)
            radius: AppTheme.r(10)
            color: AppTheme.panel
            Row {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.r(12)
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppTheme.r(10)
                TintedIcon { path: "assets/icons/calendar-2.svg"; tint: AppTheme.accent; size: AppTheme.r(24); anchors.verticalCenter: parent.verticalCenter }
                Column {
                    Caption { text: Tr.text("endDate", Tr.revision) }
                    Value { objectName: "projectEndDate"; text: root.project.endDateText || "-" }
                }
            }
        }
        Rectangle {
            objectName: "projectFigures"
            width: parent.width
            height: AppTheme.r(64)
            radius: AppTheme.r(10)
            color: AppTheme.panel
            Row {
                anchors.fill: parent
                anchors.margins: AppTheme.r(12)
                spacing: AppTheme.r(12)
                Column {
                    width: (parent.width - parent.spacing) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    Caption { text: Tr.text("hoursLogged", Tr.revision) }
                    Value {
                        objectName: "hoursLoggedValue"
                        text: Tr.format("hoursValue", [root.figures.hoursText || "0.0"], Tr.revision)
                        size: 18
                    }
                }
                Column {
                    width: (parent.width - parent.spacing) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    visible: (root.figures.amountLabelKey || "").length > 0
                    Caption { text: root.figures.amountLabelKey ? Tr.text(root.figures.amountLabelKey, Tr.revision) : "" }
                    Value {
                        objectName: "projectAmountValue"
                        text: root.figures.amountText || ""
                        color: AppTheme.accent
                        size: 18
                    }
                }
            }
        }
        Divider {}
        HeadlineText { text: Tr.text("note", Tr.revision); fontSize: 15; fontWeight: Font.Bold }
        Rectangle {
            width: parent.width
            height: Math.max(AppTheme.r(80), (root.Window.window ? root.Window.window.height : 800) * 0.3)
            radius: AppTheme.r(8)
            color: AppTheme.panel
            Text {
                objectName: "projectNote"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: text.length === 0
                anchors.fill: parent
                anchors.margins: AppTheme.r(12)
                text: root.project.privateNoteText || ""
                color: AppTheme.lightGrey
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                font: AppTextStyle.largeText(13)
            }
        }
    }
}

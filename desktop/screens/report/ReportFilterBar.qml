import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// The report's filters: the kind of period, the period itself (stepped with
// the arrows, or typed as a range), one client and one project.
Column {
    id: root
    property ReportPageController page: null
    spacing: AppTheme.r(10)

    component Segment: Rectangle {
        id: segment
        property string label
        property bool selected: false
        signal tapped()
        implicitWidth: segmentText.implicitWidth + AppTheme.r(24)
        implicitHeight: AppTheme.r(32)
        radius: AppTheme.r(16)
        color: segment.selected ? AppTheme.accent : AppTheme.panel
        Accessible.role: Accessible.Button
        Accessible.name: segment.label
        Accessible.checkable: true
        Accessible.checked: segment.selected
        Accessible.onPressAction: segment.tapped()
        Paragraph {
            id: segmentText
            // The segment says it as its name.
            Accessible.ignored: true
            anchors.centerIn: parent
            text: segment.label
            fontSize: 13
            fontWeight: Font.DemiBold
            color: segment.selected ? AppTheme.background : AppTheme.lightGrey
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: segment.tapped()
        }
    }

    component Choice: ComboBox {
        id: choice
        property var choices: []
        property var current: 0
        // Read by what it chooses; the choice made is its description.
        property string label
        Accessible.name: choice.label
        Accessible.description: choice.displayText
        DropdownListForReaders { box: choice; name: choice.label }
        model: choices
        textRole: "name"
        valueRole: "id"
        implicitHeight: AppTheme.r(34)
        font: AppTextStyle.largeText(13, Font.Normal)
        currentIndex: {
            for (let i = 0; i < choices.length; ++i) {
                if (choices[i].id == current)
                    return i
            }
            return 0
        }
        background: Rectangle { radius: AppTheme.r(8); color: AppTheme.inputFill }
        contentItem: Text {
            leftPadding: AppTheme.r(10)
            rightPadding: choice.indicator.width
            text: choice.displayText
            font: choice.font
            color: AppTheme.white
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    Flow {
        width: parent.width
        spacing: AppTheme.r(8)
        Repeater {
            model: ["reportPeriodDay", "reportPeriodWeek", "reportPeriodMonth", "reportPeriodRange"]
            Segment {
                objectName: "reportPeriod" + index
                label: Tr.text(modelData, Tr.revision)
                selected: root.page ? root.page.period === index : false
                onTapped: if (root.page) root.page.setPeriod(index)
            }
        }
    }

    Row {
        width: parent.width
        spacing: AppTheme.r(8)
        CircleButton {
            objectName: "reportPrevious"
            size: AppTheme.r(32)
            iconPath: "ui/icons/arrow_left.svg"
            name: Tr.text("reportPrevious", Tr.revision)
            onClicked: if (root.page) root.page.previous()
        }
        Paragraph {
            objectName: "reportPeriodLabel"
            width: Math.min(AppTheme.r(260), parent.width - 2 * AppTheme.r(40))
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: root.page ? root.page.periodLabel : ""
            fontSize: 15
            fontWeight: Font.DemiBold
            color: AppTheme.white
            maxLines: 1
        }
        CircleButton {
            objectName: "reportNext"
            size: AppTheme.r(32)
            iconPath: "ui/icons/arrow_right.svg"
            name: Tr.text("reportNext", Tr.revision)
            onClicked: if (root.page) root.page.next()
        }
    }

    // A custom range is typed as two dates.
    Row {
        visible: root.page ? root.page.period === 3 : false
        spacing: AppTheme.r(8)
        Repeater {
            model: [{key: "reportFrom", from: true}, {key: "reportTo", from: false}]
            Column {
                spacing: AppTheme.r(4)
                Paragraph {
                    text: Tr.text(modelData.key, Tr.revision)
                    fontSize: 11
                    color: AppTheme.mutedText
                }
                TextField {
                    objectName: modelData.from ? "reportRangeFrom" : "reportRangeTo"
                    width: AppTheme.r(130)
                    implicitHeight: AppTheme.r(34)
                    color: AppTheme.white
                    font: AppTextStyle.largeText(13, Font.Normal)
                    inputMask: "9999-99-99"
                    text: root.page ? (modelData.from ? root.page.fromDate : root.page.toDate) : ""
                    background: Rectangle { radius: AppTheme.r(8); color: AppTheme.inputFill }
                    onEditingFinished: {
                        if (!root.page)
                            return
                        const from = modelData.from ? text : root.page.fromDate
                        const to = modelData.from ? root.page.toDate : text
                        // A refused range puts the dates shown back.
                        if (!root.page.setRange(from, to))
                            text = modelData.from ? root.page.fromDate : root.page.toDate
                    }
                }
            }
        }
    }

    Flow {
        width: parent.width
        spacing: AppTheme.r(8)
        Choice {
            objectName: "reportClientChoice"
            label: Tr.text("client", Tr.revision)
            width: Math.min(AppTheme.r(220), (root.width - AppTheme.r(8)) / 2)
            choices: root.page ? root.page.clientChoices : []
            current: root.page ? root.page.clientId : 0
            onActivated: if (root.page) root.page.setClientId(currentValue)
        }
        Choice {
            objectName: "reportProjectChoice"
            label: Tr.text("project", Tr.revision)
            width: Math.min(AppTheme.r(220), (root.width - AppTheme.r(8)) / 2)
            choices: root.page ? root.page.projectChoices : []
            current: root.page ? root.page.projectId : 0
            onActivated: if (root.page) root.page.setProjectId(currentValue)
        }
    }
}

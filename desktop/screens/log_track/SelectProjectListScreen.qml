import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/create_log_project_list": pick the project of a new track, write its
// note, start.
ScreenBase {
    id: root
    objectName: "selectProjectListScreen"
    readonly property LogPageController page: Controllers.logPage(root.routeKey)

    handlesEscape: true
    onEscapePressed: root.page.back()
    reloadKinds: ["projects"]
    // Ctrl+Enter in the notes starts the track, as the start button does.
    function submitFromKeys() { root.page.startLog() }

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
                y: AppTheme.r(20)
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 2 * AppTheme.r(20), AppTheme.r(420))
                spacing: AppTheme.r(18)

                CustomDropdownButton {
                    objectName: "projectDropdown"
                    label: Tr.text("project", Tr.revision)
                    hint: Tr.text("project", Tr.revision)
                    items: root.page ? root.page.projectItems : []
                    displayKey: "name"
                    valueKey: "projectId"
                    choice: root.page ? root.page.projectChoice : null
                }

                CustomTextFormField {
                    objectName: "notesField"
                    label: Tr.text("notes", Tr.revision)
                    controller: root.page ? root.page.titleController : null
                    initialText: root.page ? root.page.titleController.text : ""
                    maxLines: 4
                    inputLengthLimit: 250
                }

                TimerAnimation {
                    objectName: "pickerTimer"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: AppTheme.r(170)
                    height: width
                    running: false
                    text: "00:00:00"
                }

                CustomButton {
                    objectName: "startLogButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.width / 2
                    radius: AppTheme.r(8)
                    color: AppTheme.accent
                    text: Tr.text("start", Tr.revision)
                    iconPath: "assets/icons/play.svg"
                    analyticsName: "Start Log"
                    onClicked: root.page.startLog()
                }
            }
        }
    }
}

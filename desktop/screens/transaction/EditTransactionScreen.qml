import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/edit_transaction?transaction_id=N": the listed transaction in the form,
// saved back into it.
ScreenBase {
    id: root
    objectName: "editTransactionScreen"
    readonly property TransactionPageController page: Controllers.transactionPage(root.routeKey)
    readonly property bool loaded: page !== null && page.editStatus === TransactionPageController.Ready

    Component.onCompleted: if (page) page.prepareEditForm(root, root.routeParameters)

    handlesEscape: true
    onEscapePressed: root.page.back()

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: Component {
            CustomAppBar {
                type: "withLeading"
                title: Tr.text("editTransaction", Tr.revision)
                onLeadingTapped: root.page.back()
            }
        }

        BusyIndicator {
            objectName: "editTransactionProgress"
            anchors.centerIn: parent
            visible: !root.loaded
            running: visible
        }

        Loader {
            anchors.fill: parent
            active: root.loaded
            sourceComponent: Column {
                HeadlineText {
                    x: AppTheme.r(30)
                    height: implicitHeight + AppTheme.r(10)
                    verticalAlignment: Text.AlignBottom
                    text: Tr.text("updateTransaction", Tr.revision)
                    fontSize: 18
                    fontWeight: Font.Bold
                }
                TransactionForm {
                    objectName: "editTransactionForm"
                    width: parent.width
                    height: parent.height - y
                    page: root.page
                    numericPrice: false
                    formKey: root.page ? root.page.editFormKey : null
                    buttonTitle: Tr.text("updateTransaction", Tr.revision)
                    onTapped: root.page.editProject()
                }
            }
        }
    }
}

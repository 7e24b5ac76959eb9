import QtQuick
import QtQuick.Controls.Basic
import Brivane.App

// "/create_transaction": a new transaction. The form opens empty.
ScreenBase {
    id: root
    objectName: "createTransactionScreen"
    readonly property TransactionPageController page: Controllers.transactionPage(root.routeKey)

    Component.onCompleted: if (page) page.prepareCreateForm(root)

    handlesEscape: true
    onEscapePressed: root.page.back()

    MainLayout {
        anchors.fill: parent
        routeKey: root.routeKey
        appBar: Component {
            CustomAppBar {
                type: "withLeading"
                title: Tr.text("createTransaction", Tr.revision)
                onLeadingTapped: root.page.back()
            }
        }

        Column {
            anchors.fill: parent
            HeadlineText {
                x: AppTheme.r(30)
                height: implicitHeight + AppTheme.r(10)
                verticalAlignment: Text.AlignBottom
                text: Tr.text("createTransaction", Tr.revision)
                fontSize: 18
                fontWeight: Font.Bold
            }
            TransactionForm {
                objectName: "createTransactionForm"
                width: parent.width
                height: parent.height - y
                page: root.page
                formKey: root.page ? root.page.createFormKey : null
                buttonTitle: Tr.text("createTransaction", Tr.revision)
                onTapped: root.page.createTransaction()
            }
        }
    }
}

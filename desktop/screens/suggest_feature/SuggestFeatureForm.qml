import QtQuick
import Brivane.App

// The suggestion dialog's form: a title and a description. What was typed
// stays in the page controller, so closing and opening the dialog again
// keeps it; the rules run when the dialog's button is pressed.
Column {
    id: root
    objectName: "suggestFeatureForm"

    readonly property FeatureSuggestionPageController page: Controllers.featureSuggestionPage(0)

    spacing: AppTheme.r(12)
    width: parent ? parent.width : implicitWidth

    Component.onCompleted: titleField.input.forceActiveFocus()

    CustomTextFormField {
        id: titleField
        objectName: "featureTitleField"
        width: parent.width
        label: Tr.text("enterTitleOfFeature", Tr.revision)
        controller: root.page ? root.page.featureTitleController : null
        initialText: root.page ? root.page.featureTitleController.text : ""
        inputLengthLimit: 100
        enterKeyType: Qt.EnterKeyNext
        onAccepted: descriptionField.input.forceActiveFocus()
    }

    CustomTextFormField {
        id: descriptionField
        objectName: "featureDescriptionField"
        width: parent.width
        label: Tr.text("enterDescriptionOfFeature", Tr.revision)
        controller: root.page ? root.page.featureDescriptionController : null
        initialText: root.page ? root.page.featureDescriptionController.text : ""
        maxLines: 3
        maxLengthWithCounter: 280
        enterKeyType: Qt.EnterKeyDone
    }
}

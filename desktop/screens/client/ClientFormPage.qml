import QtQuick
import Brivane.App

// The create and edit forms of a client: name (required), phone, e-mail and
// notes, the heading, and the submit bar. The rule of each field and the
// submit are the page controller's; Enter in a one-line field submits.
FormBuilderWidget {
    id: root
    property ClientPageController page
    property string heading
    property bool editing: false
    signal submit()

    formKey: page ? (editing ? page.editFormKey : page.createFormKey) : null
    buttonTitle: heading
    loading: page ? page.isLoading : false
    onTapped: root.submit()

    elements: [
        FormElementModel {
            col: 12
            HeadlineText { text: root.heading; fontSize: 20; fontWeight: Font.Bold }
        },
        FormElementModel {
            col: 12
            CustomTextFormField {
                objectName: "clientNameField"
                label: Tr.text("name", Tr.revision)
                inputLengthLimit: FormLimits.name
                controller: root.page ? root.page.nameController : null
                initialText: root.editing && root.page ? root.page.nameController.text : ""
            }
        },
        FormElementModel {
            col: 6
            CustomTextFormField {
                objectName: "clientPhoneField"
                label: Tr.text("phone", Tr.revision)
                inputLengthLimit: FormLimits.phone
                inputMethodHints: Qt.ImhDialableCharactersOnly
                controller: root.page ? root.page.phoneController : null
                initialText: root.editing && root.page ? root.page.phoneController.text : ""
            }
        },
        FormElementModel {
            col: 6
            CustomTextFormField {
                objectName: "clientEmailField"
                label: Tr.text("email", Tr.revision)
                inputLengthLimit: FormLimits.email
                inputMethodHints: Qt.ImhEmailCharactersOnly
                controller: root.page ? root.page.emailController : null
                initialText: root.editing && root.page ? root.page.emailController.text : ""
            }
        },
        FormElementModel {
            col: 12
            CustomTextFormField {
                objectName: "clientNotesField"
                label: Tr.text("notes", Tr.revision)
                maxLines: 10
                inputLengthLimit: FormLimits.note
                controller: root.page ? root.page.notesController : null
                initialText: root.editing && root.page ? root.page.notesController.text : ""
            }
        }
    ]
}

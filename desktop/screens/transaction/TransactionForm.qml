import QtQuick
import Brivane.App

// The seven fields of a transaction in rows of twelve columns, over the
// accent bar that submits. The values and their messages are the page
// controller's; `formKey` is the create or the edit form.
FormBuilderWidget {
    id: root
    property TransactionPageController page: null
    property bool numericPrice: true

    loading: page ? page.isLoading : false

    elements: [
        FormElementModel {
            col: 12
            CustomTextFormField {
                objectName: "titleField"
                label: Tr.text("title", Tr.revision)
                inputLengthLimit: FormLimits.name
                controller: root.page ? root.page.nameController : null
                initialText: root.page ? root.page.nameController.text : ""
            }
        },
        FormElementModel {
            col: 4
            CustomTextFormField {
                objectName: "priceField"
                label: Tr.text("price", Tr.revision)
                controller: root.page ? root.page.priceController : null
                initialText: root.page ? root.page.priceController.text : ""
                inputMethodHints: root.numericPrice ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
            }
        },
        FormElementModel {
            col: 4
            CustomDropdownButton {
                objectName: "currencyDropdown"
                label: Tr.text("currency", Tr.revision)
                hint: Tr.text("currency", Tr.revision)
                items: root.page ? root.page.currencyItems : []
                displayKey: "name"
                valueKey: "currencyId"
                choice: root.page ? root.page.currencyChoice : null
            }
        },
        FormElementModel {
            col: 4
            CustomDropdownButton {
                objectName: "typeDropdown"
                label: Tr.text("type", Tr.revision)
                hint: Tr.text("type", Tr.revision)
                items: root.page ? root.page.typeItems : []
                displayKey: "label"
                valueKey: "value"
                choice: root.page ? root.page.typeChoice : null
            }
        },
        FormElementModel {
            col: 6
            CustomDatepicker {
                objectName: "dateField"
                label: Tr.text("date", Tr.revision)
                choice: root.page ? root.page.dateChoice : null
            }
        },
        FormElementModel {
            col: 3
            CustomDropdownButton {
                objectName: "statusDropdown"
                label: Tr.text("status", Tr.revision)
                hint: Tr.text("status", Tr.revision)
                items: root.page ? root.page.statusItems : []
                displayKey: "label"
                valueKey: "value"
                choice: root.page ? root.page.statusChoice : null
            }
        },
        FormElementModel {
            col: 3
            CustomDropdownButton {
                objectName: "projectDropdown"
                label: Tr.text("project", Tr.revision)
                hint: Tr.text("project", Tr.revision)
                items: root.page ? root.page.projectItems : []
                displayKey: "name"
                valueKey: "projectId"
                choice: root.page ? root.page.projectChoice : null
            }
        }
    ]
}

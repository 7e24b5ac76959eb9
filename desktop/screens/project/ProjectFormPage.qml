import QtQuick
import Brivane.App

// The create and edit forms of a project. The fields show the page
// controller's inputs and choices; the rules (name and every drop-down
// required) and the submit are the controller's. Enter in a one-line field
// submits.
FormBuilderWidget {
    id: root
    property ProjectPageController page
    property string heading
    property bool editing: false
    signal submit()

    formKey: page ? (editing ? page.editFormKey : page.createFormKey) : null
    buttonTitle: heading
    loading: page ? page.isLoading : false
    onTapped: root.submit()

    function translated(items) {
        return items.map(item => ({ label: Tr.text(item.key, Tr.revision), value: item.value }))
    }

    function intervals(items) {
        return items.map(item => ({ label: Tr.format(item.key, [item.value], Tr.revision), value: item.value }))
    }

    // The status is offered only by the edit form. The billing rule sits
    // under the money fields it applies to.
    elements: editing ? [eHeading, eName, eClient, eContract, ePrice, eCurrency, eMode, eInterval, eScope, eBillable,
                         eStart, eEnd, eStatus, eNotes]
                      : [eHeading, eName, eClient, eContract, ePrice, eCurrency, eMode, eInterval, eScope, eBillable,
                         eStart, eEnd, eNotes]

    FormElementModel {
        id: eHeading
        col: 12
        HeadlineText { text: root.heading; fontSize: 20; fontWeight: Font.Bold }
    }
    FormElementModel {
        id: eName
        col: 6
        CustomTextFormField {
            objectName: "projectNameField"
            label: Tr.text("projectName", Tr.revision)
            inputLengthLimit: FormLimits.name
            controller: root.page ? root.page.nameController : null
            initialText: root.page ? root.page.nameController.text : ""
        }
    }
    FormElementModel {
        id: eClient
        col: 6
        CustomDropdownButton {
            objectName: "projectClientChoice"
            label: Tr.text("client", Tr.revision)
            hint: Tr.text("client", Tr.revision)
            items: root.page ? root.page.clientChoices : []
            displayKey: "name"
            valueKey: "clientId"
            choice: root.page ? root.page.clientChoice : null
        }
    }
    FormElementModel {
        id: eContract
        col: 4
        CustomDropdownButton {
            objectName: "projectContractChoice"
            label: Tr.text("contractType", Tr.revision)
            hint: Tr.text("contractType", Tr.revision)
            items: root.page ? root.translated(root.page.contractTypes) : []
            displayKey: "label"
            valueKey: "value"
            choice: root.page ? root.page.contractChoice : null
        }
    }
    FormElementModel {
        id: ePrice
        col: 4
        CustomTextFormField {
            objectName: "projectPriceField"
            label: Tr.text("price", Tr.revision)
            // Any text: the controller reads it in the interface
            // language's form and says under the field what it refuses.
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            controller: root.page ? root.page.amountController : null
            initialText: root.page ? root.page.amountController.text : ""
        }
    }
    FormElementModel {
        id: eCurrency
        col: 4
        CustomDropdownButton {
            objectName: "projectCurrencyChoice"
            label: Tr.text("currency", Tr.revision)
            hint: Tr.text(root.editing ? "type" : "currencyType", Tr.revision)
            items: Controllers.currencies ? Controllers.currencies.currencySymbols : []
            choice: root.page ? root.page.currencyChoice : null
        }
    }
    FormElementModel {
        id: eMode
        col: 3
        CustomDropdownButton {
            objectName: "projectRoundingModeChoice"
            label: Tr.text("roundingMode", Tr.revision)
            hint: Tr.text("roundingMode", Tr.revision)
            items: root.page ? root.translated(root.page.roundingModes) : []
            displayKey: "label"
            valueKey: "value"
            choice: root.page ? root.page.roundingModeChoice : null
        }
    }
    FormElementModel {
        id: eInterval
        col: 2
        CustomDropdownButton {
            objectName: "projectRoundingMinutesChoice"
            label: Tr.text("roundingMinutes", Tr.revision)
            hint: Tr.text("roundingMinutes", Tr.revision)
            items: root.page ? root.intervals(root.page.roundingIntervals) : []
            displayKey: "label"
            valueKey: "value"
            choice: root.page ? root.page.roundingMinutesChoice : null
        }
    }
    FormElementModel {
        id: eScope
        col: 3
        CustomDropdownButton {
            objectName: "projectRoundingScopeChoice"
            label: Tr.text("roundingScope", Tr.revision)
            hint: Tr.text("roundingScope", Tr.revision)
            items: root.page ? root.translated(root.page.roundingScopes) : []
            displayKey: "label"
            valueKey: "value"
            choice: root.page ? root.page.roundingScopeChoice : null
        }
    }
    FormElementModel {
        id: eBillable
        col: 4
        CustomDropdownButton {
            objectName: "projectBillableChoice"
            label: Tr.text("billableDefault", Tr.revision)
            hint: Tr.text("billableDefault", Tr.revision)
            items: root.page ? root.translated(root.page.billableChoices) : []
            displayKey: "label"
            valueKey: "value"
            choice: root.page ? root.page.billableChoice : null
        }
    }
    FormElementModel {
        id: eStart
        col: root.editing ? 4 : 6
        CustomDatepicker {
            objectName: "projectStartDate"
            label: Tr.text("startDate", Tr.revision)
            choice: root.page ? root.page.startDateChoice : null
        }
    }
    FormElementModel {
        id: eEnd
        col: root.editing ? 4 : 6
        CustomDatepicker {
            objectName: "projectEndDate"
            label: Tr.text("endDateOptional", Tr.revision)
            lastYear: 2032
            choice: root.page ? root.page.endDateChoice : null
        }
    }
    FormElementModel {
        id: eStatus
        col: 4
        CustomDropdownButton {
            objectName: "projectStatusChoice"
            label: Tr.text("status", Tr.revision)
            hint: Tr.text("status", Tr.revision)
            items: root.page ? root.translated(root.page.statusChoices) : []
            displayKey: "label"
            valueKey: "value"
            choice: root.page ? root.page.statusChoice : null
        }
    }
    FormElementModel {
        id: eNotes
        col: 12
        CustomTextFormField {
            objectName: "projectNotesField"
            label: Tr.text("notes", Tr.revision)
            maxLines: 10
            inputLengthLimit: FormLimits.note
            controller: root.page ? root.page.notesController : null
            initialText: root.page ? root.page.notesController.text : ""
        }
    }
}

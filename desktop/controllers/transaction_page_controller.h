#pragma once

#include "app_export.h"
#include "data_controllers/record_list_model.h"
#include "global_components/form_key.h"
#include "global_components/text_input_controller.h"
#include "model/currency.h"
#include "model/project/project.h"
#include "model/transaction_object.h"
#include "services/index.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brivane {

class CurrencyController;
class ProjectController;
class TransactionController;

// A double as decimal text that always shows a fraction: the shortest text
// that reads back as the same value, "3800.0", "12.5", "-100.0".
[[nodiscard]] BRIVANE_APP_EXPORT QString decimalText(double value);

// The transaction forms' values, loading a transaction into them, and
// turning them into a transaction on save with the sign rule: incomes are
// stored positive, outcomes negative, and the forms show amounts without
// sign. Every value the forms show lives in an input object here (the
// drop-downs' and the date picker's choices included), so what a form saves
// is what it shows; the create form starts empty each time it opens.
class BRIVANE_APP_EXPORT TransactionPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by TransactionPageBinding")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantMap targetTransaction READ targetTransactionData NOTIFY targetTransactionChanged)
    // The edited transaction's id in decimal ("" without one), for the edit
    // screen to tell whether its transaction is loaded.
    Q_PROPERTY(QString targetTransactionKey READ targetTransactionKey NOTIFY targetTransactionChanged)
    Q_PROPERTY(brivane::TextInputController *nameController READ nameController CONSTANT)
    Q_PROPERTY(brivane::TextInputController *priceController READ priceController CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *currencyChoice READ currencyChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *typeChoice READ typeChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *statusChoice READ statusChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *projectChoice READ projectChoice CONSTANT)
    Q_PROPERTY(brivane::ChoiceInputController *dateChoice READ dateChoice CONSTANT)
    Q_PROPERTY(brivane::FormKey *createFormKey READ createFormKey CONSTANT)
    Q_PROPERTY(brivane::FormKey *editFormKey READ editFormKey CONSTANT)
    Q_PROPERTY(QString selectedStatus READ selectedStatus WRITE setSelectedStatus NOTIFY formChanged)
    Q_PROPERTY(QString selectedType READ selectedType WRITE setSelectedType NOTIFY formChanged)
    Q_PROPERTY(QStringList typeOptions READ typeOptions CONSTANT)
    Q_PROPERTY(QStringList statusOptions READ statusOptions CONSTANT)
    // The drop-downs' items: {value, label}, the label in the interface language.
    Q_PROPERTY(QVariantList typeItems READ typeItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList statusItems READ statusItems NOTIFY itemsChanged)
    // {currencyId, name}
    Q_PROPERTY(QVariantList currencyItems READ currencyItems NOTIFY itemsChanged)
    // {projectId, name}
    Q_PROPERTY(QVariantList projectItems READ projectItems NOTIFY itemsChanged)
    Q_PROPERTY(brivane::RecordListModelBase *transactions READ transactionsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)
    // Bumped when the project list changes, so cards naming a project look again.
    Q_PROPERTY(int projectsRevision READ projectsRevision NOTIFY itemsChanged)

public:
    TransactionPageController();

    void onInit() override;

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] RecordPtr<TransactionObject> targetTransaction() const { return m_targetTransaction; }
    [[nodiscard]] QVariantMap targetTransactionData() const;
    [[nodiscard]] QString targetTransactionKey() const;
    [[nodiscard]] TextInputController *nameController() const { return m_name; }
    [[nodiscard]] TextInputController *priceController() const { return m_price; }
    [[nodiscard]] ChoiceInputController *currencyChoice() const { return m_currencyChoice; }
    [[nodiscard]] ChoiceInputController *typeChoice() const { return m_typeChoice; }
    [[nodiscard]] ChoiceInputController *statusChoice() const { return m_statusChoice; }
    [[nodiscard]] ChoiceInputController *projectChoice() const { return m_projectChoice; }
    [[nodiscard]] ChoiceInputController *dateChoice() const { return m_dateChoice; }
    [[nodiscard]] FormKey *createFormKey() const { return m_createFormKey; }
    [[nodiscard]] FormKey *editFormKey() const { return m_editFormKey; }

    [[nodiscard]] std::optional<QDateTime> selectedDate() const;
    [[nodiscard]] std::optional<qint64> selectedProjectId() const;
    [[nodiscard]] std::optional<Currency> selectedCurrency() const { return m_selectedCurrency; }
    // "Pending" and "Income" while nothing is chosen.
    [[nodiscard]] QString selectedStatus() const;
    [[nodiscard]] QString selectedType() const;
    Q_INVOKABLE void setSelectedDate(const QDateTime &date);
    Q_INVOKABLE void setSelectedProjectId(qint64 id);
    // The currency list entry with this id; unknown ids change nothing.
    Q_INVOKABLE void setSelectedCurrencyId(qint64 id);
    void setSelectedCurrency(std::optional<Currency> currency);
    void setSelectedStatus(const QString &status);
    void setSelectedType(const QString &type);
    [[nodiscard]] QStringList typeOptions() const { return {QStringLiteral("Income"), QStringLiteral("Outcome")}; }
    [[nodiscard]] QStringList statusOptions() const
    {
        return {QStringLiteral("Pending"), QStringLiteral("Paid"), QStringLiteral("Canceled")};
    }
    [[nodiscard]] QVariantList typeItems() const;
    [[nodiscard]] QVariantList statusItems() const;
    [[nodiscard]] QVariantList currencyItems() const;
    [[nodiscard]] QVariantList projectItems() const;
    [[nodiscard]] int projectsRevision() const { return m_projectsRevision; }


    [[nodiscard]] const RecordList<Currency> &currencies() const;
    [[nodiscard]] const RecordList<Project> &projects() const;
    [[nodiscard]] const RecordList<TransactionObject> &transactions() const;
    [[nodiscard]] RecordListModelBase *transactionsModel() const;
    [[nodiscard]] RecordListModelBase *projectsModel() const;

    // The create form opened: every value back to empty (the currency to
    // the first of the list, the default a new transaction is in), so
    // nothing an unsaved edit left behind is saved with the new one.
    Q_INVOKABLE void prepareCreateForm();
    // Loads the listed transaction into the form values.
    Q_INVOKABLE void setTargetTransaction(qint64 transactionId);
    // Saves the create form as a new transaction.
    QCoro::Task<void> createTransactionTask();
    // Saves the edit form into the target transaction.
    QCoro::Task<void> saveEditFormTask();

    // The price input as a number in the interface language's form;
    // nothing when it is no such number.
    [[nodiscard]] static std::optional<double> readPrice(const QString &text);

    // What the screens call: each checks its form, then starts the save
    // above and returns. `editProject` saves the edit form: its name is the
    // one the rest of the system knows it by.
    Q_INVOKABLE void createTransaction();
    Q_INVOKABLE void editProject();

    // The list's card and buttons.
    // The name of the listed project with this id ("" when not listed).
    Q_INVOKABLE [[nodiscard]] QString projectName(const QVariant &projectId, int revision = 0) const;
    // A status as the card shows it: its text with each word capitalised.
    Q_INVOKABLE [[nodiscard]] QString statusLabel(const QString &status, int revision = 0) const;
    // The add button: needs a client and a project, then the create form.
    Q_INVOKABLE void addTransaction();
    Q_INVOKABLE void openEdit(qint64 transactionId);
    // Asks first; deletes on confirmation.
    Q_INVOKABLE void confirmDelete(qint64 transactionId);
    // The list's back arrow: the dashboard alone.
    Q_INVOKABLE void backToDashboard();
    // Leaves the screen; an edit form with unsaved changes asks first.
    Q_INVOKABLE void back();

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);
    void targetTransactionChanged();
    void formChanged();
    void itemsChanged();

private:
    void _handleCurrenciesChange();
    void setLoading(bool loading);
    // Tells the user that a save found no currency to use; true when one is
    // there.
    bool requireCurrency() const;
    void writeFormInto(TransactionObject &transaction) const;
    bool amountAccepted() const;

    ProjectController *m_projectController = nullptr;
    TransactionController *m_transactionController = nullptr;
    CurrencyController *m_currencyController = nullptr;
    FormKey *m_createFormKey;
    FormKey *m_editFormKey;
    bool m_loading = false;
    TextInputController *m_name;
    TextInputController *m_price;
    ChoiceInputController *m_currencyChoice;
    ChoiceInputController *m_typeChoice;
    ChoiceInputController *m_statusChoice;
    ChoiceInputController *m_projectChoice;
    ChoiceInputController *m_dateChoice;
    std::optional<Currency> m_selectedCurrency;
    RecordPtr<TransactionObject> m_targetTransaction;
    int m_projectsRevision = 0;
};

// TransactionPageController, built at its first lookup within the
// transaction routes, removed with the route that registered it.
class BRIVANE_APP_EXPORT TransactionPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane

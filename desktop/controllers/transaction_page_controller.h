#pragma once

#include "app_export.h"
#include "controllers/parts/transaction_form.h"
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
#include <QPointer>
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

// The transaction screens' surface: the list's cards and buttons, the
// drop-downs' items, and the open form (a TransactionFormPart, one per form
// that opens, gone with its screen) behind the form properties. Saving
// turns the form into a transaction with the sign rule: incomes are stored
// positive, outcomes negative, and the forms show amounts without sign.
class BRIVANE_APP_EXPORT TransactionPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by TransactionPageBinding")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantMap targetTransaction READ targetTransactionData NOTIFY targetTransactionChanged)
    // The edited transaction's id in decimal ("" without one).
    Q_PROPERTY(QString targetTransactionKey READ targetTransactionKey NOTIFY targetTransactionChanged)
    // Whether the edit screen's transaction is in its form yet.
    Q_PROPERTY(EditStatus editStatus READ editStatus NOTIFY targetTransactionChanged)
    // The open form (null while none is open).
    Q_PROPERTY(QObject *form READ form NOTIFY formOpened)
    Q_PROPERTY(brivane::TextInputController *nameController READ nameController NOTIFY formOpened)
    Q_PROPERTY(brivane::TextInputController *priceController READ priceController NOTIFY formOpened)
    Q_PROPERTY(brivane::ChoiceInputController *currencyChoice READ currencyChoice NOTIFY formOpened)
    Q_PROPERTY(brivane::ChoiceInputController *typeChoice READ typeChoice NOTIFY formOpened)
    Q_PROPERTY(brivane::ChoiceInputController *statusChoice READ statusChoice NOTIFY formOpened)
    Q_PROPERTY(brivane::ChoiceInputController *projectChoice READ projectChoice NOTIFY formOpened)
    Q_PROPERTY(brivane::ChoiceInputController *dateChoice READ dateChoice NOTIFY formOpened)
    Q_PROPERTY(brivane::FormKey *createFormKey READ createFormKey NOTIFY formOpened)
    Q_PROPERTY(brivane::FormKey *editFormKey READ editFormKey NOTIFY formOpened)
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
    // Loading: no edit form asked for a transaction yet; Missing: the
    // asked-for transaction is not listed; Ready: it is in the form.
    enum class EditStatus { Loading, Missing, Ready };
    Q_ENUM(EditStatus)

    TransactionPageController();

    void onInit() override;

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] RecordPtr<TransactionObject> targetTransaction() const;
    [[nodiscard]] QVariantMap targetTransactionData() const;
    [[nodiscard]] QString targetTransactionKey() const;
    [[nodiscard]] EditStatus editStatus() const;
    [[nodiscard]] TransactionFormPart *form() const { return m_form; }
    // The form properties reach the open form; a caller that reaches them
    // with none open (a test driving the page alone) opens a create form.
    [[nodiscard]] TextInputController *nameController() const { return reached()->name(); }
    [[nodiscard]] TextInputController *priceController() const { return reached()->price(); }
    [[nodiscard]] ChoiceInputController *currencyChoice() const { return reached()->currencyChoice(); }
    [[nodiscard]] ChoiceInputController *typeChoice() const { return reached()->typeChoice(); }
    [[nodiscard]] ChoiceInputController *statusChoice() const { return reached()->statusChoice(); }
    [[nodiscard]] ChoiceInputController *projectChoice() const { return reached()->projectChoice(); }
    [[nodiscard]] ChoiceInputController *dateChoice() const { return reached()->dateChoice(); }
    // One form is open at a time, create or edit: both keys are its key.
    [[nodiscard]] FormKey *createFormKey() const { return reached()->key(); }
    [[nodiscard]] FormKey *editFormKey() const { return reached()->key(); }

    [[nodiscard]] std::optional<QDateTime> selectedDate() const { return reached()->selectedDate(); }
    [[nodiscard]] std::optional<qint64> selectedProjectId() const { return reached()->selectedProjectId(); }
    [[nodiscard]] std::optional<Currency> selectedCurrency() const { return reached()->selectedCurrency(); }
    // "Pending" and "Income" while nothing is chosen.
    [[nodiscard]] QString selectedStatus() const { return reached()->selectedStatus(); }
    [[nodiscard]] QString selectedType() const { return reached()->selectedType(); }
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

    // The create form opened: a new, empty form (the currency the first of
    // the list). With `screen`, the form goes when that screen goes.
    Q_INVOKABLE void prepareCreateForm(QObject *screen = nullptr);
    // The edit screen opened with its route's parameters: an edit form for
    // the listed transaction named by "transaction_id", gone with `screen`.
    Q_INVOKABLE void prepareEditForm(QObject *screen, const QVariantMap &routeParameters);
    // Opens an edit form on the listed transaction; an id that is not
    // listed changes nothing.
    Q_INVOKABLE void setTargetTransaction(qint64 transactionId);
    // Saves the create form as a new transaction; completes with the stored
    // transaction or why it was not stored.
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> createTransactionTask();
    // Saves the edit form into the target transaction; the same outcome.
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> saveEditFormTask();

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
    void formOpened();
    void itemsChanged();

private:
    // Replaces the open form with a new one, tied to `screen` when given.
    // A form opened by a property read is not announced: the read is under
    // way, and announcing it would have the binding that reads evaluated
    // again inside itself.
    TransactionFormPart *openForm(QObject *screen, bool announce = true);
    [[nodiscard]] TransactionFormPart *reached() const;
    void setLoading(bool loading);
    // Tells the user that a save found no currency to use; true when one is
    // there.
    bool requireCurrency() const;

    ProjectController *m_projectController = nullptr;
    TransactionController *m_transactionController = nullptr;
    CurrencyController *m_currencyController = nullptr;
    bool m_loading = false;
    QPointer<TransactionFormPart> m_form;
    // The edit form's asked-for transaction was not listed.
    bool m_targetMissing = false;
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

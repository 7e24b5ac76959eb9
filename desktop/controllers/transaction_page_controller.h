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

// The transaction forms' values (shared by the create and the edit screen
// and kept between them), loading a transaction into them, and turning them
// into a transaction on save with the sign rule: incomes are stored
// positive, outcomes negative, and the forms show amounts without sign.
class BRIVANE_APP_EXPORT TransactionPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by TransactionPageBinding")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantMap targetTransaction READ targetTransactionData NOTIFY targetTransactionChanged)
    Q_PROPERTY(brivane::TextInputController *nameController READ nameController CONSTANT)
    Q_PROPERTY(brivane::TextInputController *priceController READ priceController CONSTANT)
    Q_PROPERTY(brivane::FormKey *createFormKey READ createFormKey CONSTANT)
    Q_PROPERTY(brivane::FormKey *editFormKey READ editFormKey CONSTANT)
    Q_PROPERTY(QString selectedStatus READ selectedStatus WRITE setSelectedStatus NOTIFY formChanged)
    Q_PROPERTY(QString selectedType READ selectedType WRITE setSelectedType NOTIFY formChanged)
    Q_PROPERTY(QStringList typeOptions READ typeOptions CONSTANT)
    Q_PROPERTY(QStringList statusOptions READ statusOptions CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *transactions READ transactionsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)

public:
    TransactionPageController();

    void onInit() override;

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] RecordPtr<TransactionObject> targetTransaction() const { return m_targetTransaction; }
    [[nodiscard]] QVariantMap targetTransactionData() const;
    [[nodiscard]] TextInputController *nameController() const { return m_name; }
    [[nodiscard]] TextInputController *priceController() const { return m_price; }
    [[nodiscard]] FormKey *createFormKey() const { return m_createFormKey; }
    [[nodiscard]] FormKey *editFormKey() const { return m_editFormKey; }

    [[nodiscard]] std::optional<QDateTime> selectedDate() const { return m_selectedDate; }
    [[nodiscard]] std::optional<qint64> selectedProjectId() const { return m_selectedProjectId; }
    [[nodiscard]] std::optional<Currency> selectedCurrency() const { return m_selectedCurrency; }
    [[nodiscard]] QString selectedStatus() const { return m_selectedStatus; }
    [[nodiscard]] QString selectedType() const { return m_selectedType; }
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

    [[nodiscard]] const RecordList<Currency> &currencies() const;
    [[nodiscard]] const RecordList<Project> &projects() const;
    [[nodiscard]] const RecordList<TransactionObject> &transactions() const;
    [[nodiscard]] RecordListModelBase *transactionsModel() const;
    [[nodiscard]] RecordListModelBase *projectsModel() const;

    // Loads the listed transaction into the form values.
    Q_INVOKABLE void setTargetTransaction(qint64 transactionId);
    // Saves the create form as a new transaction.
    QCoro::Task<void> createTransactionTask();
    // Saves the edit form into the target transaction (the name is part of
    // the interface).
    QCoro::Task<void> editProjectTask();

    // The price input as a number; text that is no number reads as 0.
    [[nodiscard]] static double readPrice(const QString &text);

    // What the screens call: each starts the operation above and returns.
    Q_INVOKABLE void createTransaction();
    Q_INVOKABLE void editProject();

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);
    void targetTransactionChanged();
    void formChanged();

private:
    void _handleCurrenciesChange();
    void setLoading(bool loading);
    // Tells the user that a save found no currency to use; true when one is
    // there.
    bool requireCurrency() const;

    ProjectController *m_projectController = nullptr;
    TransactionController *m_transactionController = nullptr;
    CurrencyController *m_currencyController = nullptr;
    FormKey *m_createFormKey;
    FormKey *m_editFormKey;
    bool m_loading = false;
    TextInputController *m_name;
    TextInputController *m_price;
    std::optional<QDateTime> m_selectedDate;
    std::optional<qint64> m_selectedProjectId;
    std::optional<Currency> m_selectedCurrency;
    QString m_selectedStatus = QStringLiteral("Pending");
    QString m_selectedType = QStringLiteral("Income");
    RecordPtr<TransactionObject> m_targetTransaction;
};

// TransactionPageController, built at its first lookup within the
// transaction routes, removed with the route that registered it.
class BRIVANE_APP_EXPORT TransactionPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane

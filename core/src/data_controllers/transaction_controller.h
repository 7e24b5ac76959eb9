#pragma once

#include "data_controllers/record_list_model.h"
#include "model/project/project.h"
#include "model/transaction_object.h"
#include "model/user_object.h"
#include "services/index.h"
#include "state/controller.h"

#include <QCoroTask>

#include <memory>

namespace brivane {

class CoreAuthController;
class ProjectController;

using TransactionListModel = RecordListModel<TransactionObject>;

// The signed-in user's transactions, newest first, and the per-project and
// per-client selections the screens show. Prices are signed: incomes
// positive, outcomes negative.
class TransactionController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(brivane::RecordListModelBase *transactions READ transactionsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *clientTransactions READ clientTransactionsModel CONSTANT)

public:
    explicit TransactionController(Services &services = Services::instance(), QObject *parent = nullptr);

    void onInit() override;

    [[nodiscard]] const RecordList<TransactionObject> &transactions() const { return m_transactions->items(); }
    [[nodiscard]] const RecordList<TransactionObject> &clientTransactions() const
    {
        return m_clientTransactions->items();
    }
    [[nodiscard]] TransactionListModel *transactionsModel() const { return m_transactions; }
    [[nodiscard]] TransactionListModel *clientTransactionsModel() const { return m_clientTransactions; }
    [[nodiscard]] RecordPtr<TransactionObject> findTransaction(qint64 id) const;

    // Newest first; entries without a date go last.
    void sortTransactions();
    QCoro::Task<void> setTransactions();
    QCoro::Task<void> setExampleTransactions();
    QCoro::Task<void> createTransaction(RecordPtr<TransactionObject> transaction);
    // Updates a transaction; the name is part of the interface.
    QCoro::Task<void> updateClient(RecordPtr<TransactionObject> transaction);
    QCoro::Task<void> deleteTransaction(RecordPtr<TransactionObject> transaction);
    // The screens' delete buttons: starts the deletion of the listed entry
    // with this id.
    Q_INVOKABLE void deleteTransaction(qint64 id);
    [[nodiscard]] RecordList<TransactionObject> getTransactionsByProject(const Project &project) const;
    // Fills clientTransactions with the transactions of the client's projects.
    Q_INVOKABLE void getTransactionsByClient(qint64 clientId);

    // A moment as its local wall-clock time in milliseconds, for ordering
    // and range tests over long lists. Converting a local time to an instant
    // costs microseconds (a time-zone lookup), reading its wall clock almost
    // nothing; the two orders differ only inside the repeated hour of a
    // daylight-saving change. Invalid moments give the smallest key.
    [[nodiscard]] static qint64 wallClockKey(const QDateTime &moment);

    // The two transactions example mode shows, dated now.
    [[nodiscard]] static RecordList<TransactionObject> sampleTransactions();

private:
    void _handleAuthChanges(const std::shared_ptr<UserObject> &user);
    void _handleExampleModeChanges(bool flag);
    [[nodiscard]] bool exampleMode() const;
    void removeById(std::optional<qint64> id);

    Services &m_services;
    CoreAuthController *m_auth = nullptr;
    ProjectController *m_projects = nullptr;
    TransactionListModel *m_transactions;
    TransactionListModel *m_clientTransactions;
};

} // namespace brivane

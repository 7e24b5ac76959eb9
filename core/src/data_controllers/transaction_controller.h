#pragma once

#include "data_controllers/record_list_controller.h"
#include "model/project/project.h"
#include "model/transaction_object.h"

#include <QCoroTask>

#include <utility>

namespace brivane {

class ProjectController;

using TransactionListModel = RecordListModel<TransactionObject>;

// The signed-in user's transactions, newest first, and the per-project and
// per-client selections the screens show. Prices are signed: incomes
// positive, outcomes negative.
// Newest first: by date, and among entries of the same date (the service
// keeps dates to the day) the later created, i.e. the higher id, first.
using TransactionOrderKey = std::pair<qint64, qint64>;

class TransactionController : public RecordListController<TransactionObject, TransactionOrderKey>
{
    Q_OBJECT
    Q_PROPERTY(brivane::RecordListModelBase *transactions READ transactionsModel CONSTANT)
    Q_PROPERTY(brivane::RecordListModelBase *clientTransactions READ clientTransactionsModel CONSTANT)

public:
    explicit TransactionController(QObject *parent = nullptr);

    [[nodiscard]] const RecordList<TransactionObject> &transactions() const { return items(); }
    [[nodiscard]] const RecordList<TransactionObject> &clientTransactions() const
    {
        return m_clientTransactions->items();
    }
    [[nodiscard]] TransactionListModel *transactionsModel() const { return model(); }
    [[nodiscard]] TransactionListModel *clientTransactionsModel() const { return m_clientTransactions; }
    [[nodiscard]] RecordPtr<TransactionObject> findTransaction(qint64 id) const { return findById(id); }

    // Newest first; entries without a date go last.
    void sortTransactions() { order(); }
    QCoro::Task<void> setTransactions() { return load(); }
    QCoro::Task<void> setExampleTransactions();
    // Completes with the listed transaction or why it was not stored.
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> createTransaction(RecordPtr<TransactionObject> transaction);
    // The transaction listed in its place, or why it was not stored.
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> updateTransaction(RecordPtr<TransactionObject> transaction)
    {
        return updateRecord(std::move(transaction));
    }
    // The name the transaction screens know the update by; completes with
    // the listed transaction or why it was not stored.
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> updateClient(RecordPtr<TransactionObject> transaction)
    {
        return updateRecord(std::move(transaction));
    }
    QCoro::Task<void> deleteTransaction(RecordPtr<TransactionObject> transaction)
    {
        return remove(std::move(transaction));
    }
    // The screens' delete buttons.
    Q_INVOKABLE void deleteTransaction(qint64 id) { removeListed(id, "deleting a transaction"); }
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

protected:
    QCoro::Task<ApiResult<RecordList<TransactionObject>>> fetchAll() override { return api().getTransactions(); }
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> storeNew(const TransactionObject &t) override
    {
        return api().createTransaction(t);
    }
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> storeChange(const TransactionObject &t) override
    {
        return api().updateTransaction(t);
    }
    QCoro::Task<ApiResult<bool>> erase(const TransactionObject &t) override { return api().deleteTransaction(t); }
    // The samples of the listed projects only (all of them while no project
    // is listed).
    [[nodiscard]] RecordList<TransactionObject> sampleRecords() const override;
    [[nodiscard]] std::optional<RecordKind> storedKind() const override { return RecordKind::Transaction; }
    // The service answers the price as text, the currency as a record and
    // the direction beside the price.
    [[nodiscard]] QJsonObject shownJson(const TransactionObject &t) const override;
    // The key is taken once per entry, and from the wall clock: comparing
    // QDateTime objects converts both to instants on every comparison, which
    // dominated at 100,000 entries.
    [[nodiscard]] TransactionOrderKey orderKey(const RecordPtr<TransactionObject> &t) const override;
    [[nodiscard]] bool keyBefore(const TransactionOrderKey &a, const TransactionOrderKey &b) const override
    {
        return a > b;
    }
    // The per-client selection goes with the list it was taken from.
    void emptyList() override;

private:
    ProjectController *m_projects = nullptr;
    TransactionListModel *m_clientTransactions;
};

} // namespace brivane

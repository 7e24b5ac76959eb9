#pragma once

#include "data_controllers/record_list_controller.h"
#include "model/project/client.h"

#include <QCoroTask>

namespace brivane {

using ClientListModel = RecordListModel<Client>;

// The one in-memory list of the user's clients, by name ignoring case. It
// follows the session's owner (see DataListController): a sign-in loads it
// from the service, a sign-out empties it; example mode shows three sample
// clients. A client deleted on the service takes its projects and
// their transactions with it, so both lists are read again.
class ClientController : public RecordListController<Client, QString>
{
    Q_OBJECT
    Q_PROPERTY(brivane::RecordListModelBase *clients READ clientsModel CONSTANT)

public:
    explicit ClientController(QObject *parent = nullptr);

    [[nodiscard]] const RecordList<Client> &clients() const { return items(); }
    [[nodiscard]] ClientListModel *clientsModel() const { return model(); }
    [[nodiscard]] RecordPtr<Client> findClient(qint64 id) const { return findById(id); }

    // By name, lower-cased, in plain code-unit order.
    void sortClients() { order(); }
    QCoro::Task<void> setClients() { return load(); }
    void resetClients() { emptyList(); }
    void setExampleClients() { showSamples(); }
    // Fetches the full record of a listed client; it takes the listed
    // entry's row, with detailLoaded set.
    QCoro::Task<void> getClient(qint64 id) { return fetchDetail(id); }
    // Each save completes with the listed client or why it was not stored.
    QCoro::Task<ApiResult<RecordPtr<Client>>> createClient(RecordPtr<Client> client);
    // `client` itself (not the service's copy) is what the list keeps.
    QCoro::Task<ApiResult<RecordPtr<Client>>> updateClient(RecordPtr<Client> client)
    {
        return updateRecord(std::move(client));
    }
    // Completes with whether the client went, or why it stays.
    QCoro::Task<ApiResult<bool>> deleteClient(RecordPtr<Client> client) { return removeRecord(std::move(client)); }
    // The screens' delete buttons.
    Q_INVOKABLE void deleteClient(qint64 id) { removeListed(id, "deleting a client"); }

    // The three clients example mode shows.
    [[nodiscard]] static RecordList<Client> sampleClients();

protected:
    QCoro::Task<ApiResult<RecordList<Client>>> fetchAll() override { return api().getClients(); }
    QCoro::Task<ApiResult<RecordPtr<Client>>> fetchOne(qint64 id) override
    {
        return api().getClient(QString::number(id));
    }
    QCoro::Task<ApiResult<RecordPtr<Client>>> storeNew(const Client &c) override { return api().createClient(c); }
    QCoro::Task<ApiResult<RecordPtr<Client>>> storeChange(const Client &c) override { return api().updateClient(c); }
    QCoro::Task<ApiResult<bool>> erase(const Client &c) override { return api().deleteClient(c); }
    [[nodiscard]] RecordList<Client> sampleRecords() const override { return sampleClients(); }
    [[nodiscard]] std::optional<RecordKind> storedKind() const override { return RecordKind::Client; }
    // A client without a name sorts as the empty name: first, and stably.
    [[nodiscard]] QString orderKey(const RecordPtr<Client> &c) const override
    {
        return c && c->name ? c->name->toLower() : QString();
    }
    [[nodiscard]] bool keepsExampleCreationsAtTheEnd() const override { return true; }
    [[nodiscard]] bool keepsSentRecordOnUpdate() const override { return true; }
    QCoro::Task<void> afterServiceRemoval() override;
};

} // namespace brivane

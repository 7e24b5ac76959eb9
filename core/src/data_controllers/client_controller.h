#pragma once

#include "data_controllers/record_list_model.h"
#include "model/project/client.h"
#include "model/user_object.h"
#include "services/index.h"
#include "state/controller.h"

#include <QCoroTask>

#include <memory>

namespace brivane {

class CoreAuthController;

using ClientListModel = RecordListModel<Client>;

// The one in-memory list of the user's clients. It follows the session: a
// sign-in with an empty list loads it from the service, any other change of
// the user empties it; example mode switched on with an empty list shows
// three sample clients, every other change of the flag empties it.
class ClientController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(brivane::RecordListModelBase *clients READ clientsModel CONSTANT)

public:
    explicit ClientController(Services &services = Services::instance(), QObject *parent = nullptr);

    void onInit() override;

    [[nodiscard]] const RecordList<Client> &clients() const { return m_clients->items(); }
    [[nodiscard]] ClientListModel *clientsModel() const { return m_clients; }
    // The first listed client with this id, or null.
    [[nodiscard]] RecordPtr<Client> findClient(qint64 id) const;

    // By name, lower-cased, in plain code-unit order.
    void sortClients();
    QCoro::Task<void> setClients();
    void resetClients();
    void setExampleClients();
    // Fetches the full record of a listed client; it goes to the end of the
    // list with detailLoaded set.
    QCoro::Task<void> getClient(qint64 id);
    QCoro::Task<void> createClient(RecordPtr<Client> client);
    // `client` itself (not the service's copy) is what the list keeps: the
    // edit form wrote into it and screens already show it.
    QCoro::Task<void> updateClient(RecordPtr<Client> client);
    QCoro::Task<void> deleteClient(RecordPtr<Client> client);
    // The screens' delete buttons: starts the deletion of the listed entry
    // with this id.
    Q_INVOKABLE void deleteClient(qint64 id);

    // The three clients example mode shows.
    [[nodiscard]] static RecordList<Client> sampleClients();

private:
    void _handleAuthChanges(const std::shared_ptr<UserObject> &user);
    void _handleExampleModeChanges(bool flag);
    [[nodiscard]] bool exampleMode() const;
    void removeById(std::optional<qint64> id);

    Services &m_services;
    CoreAuthController *m_auth = nullptr;
    ClientListModel *m_clients;
};

} // namespace brivane

#include "data_controllers/client_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "state/controller_registry.h"

#include <QPointer>

namespace brivane {

namespace {
std::vector<ClientListModel::Role> clientRoles()
{
    return {
        {"clientId", [](const Client &c) { return optionalToVariant(c.id); }},
        {"name", [](const Client &c) { return optionalToVariant(c.name); }},
        {"email", [](const Client &c) { return optionalToVariant(c.email); }},
        {"phone", [](const Client &c) { return optionalToVariant(c.phone); }},
        {"privateNote", [](const Client &c) { return optionalToVariant(c.privateNote); }},
        {"detailLoaded", [](const Client &c) { return QVariant(c.detailLoaded); }},
    };
}

RecordPtr<Client> sampleClient(qint64 id, int number, const QString &email)
{
    auto client = std::make_shared<Client>();
    client->id = id;
    client->name = QStringLiteral("Sample User %1").arg(number);
    client->email = email;
    client->privateNote = QStringLiteral("Sample User %1 notes").arg(number);
    return client;
}
} // namespace

ClientController::ClientController(Services &services, QObject *parent)
    : Controller(parent)
    , m_services(services)
    , m_auth(Get::find<CoreAuthController>())
    , m_clients(new ClientListModel(clientRoles(), this))
{
}

void ClientController::onInit()
{
    Controller::onInit();
    if (!m_auth)
        return;
    connect(m_auth, &CoreAuthController::exampleModeChanged, this,
            [this](bool flag) { _handleExampleModeChanges(flag); });
    connect(m_auth, &CoreAuthController::userChanged, this,
            [this](const std::shared_ptr<UserObject> &user) { _handleAuthChanges(user); });
}

bool ClientController::exampleMode() const
{
    return m_auth && m_auth->getExampleMode();
}

RecordPtr<Client> ClientController::findClient(qint64 id) const
{
    for (const auto &client : clients()) {
        if (client && client->id == id)
            return client;
    }
    return nullptr;
}

RecordList<Client> ClientController::sampleClients()
{
    return {
        sampleClient(kSampleId1, 1, QStringLiteral("sample.user1@example.com")),
        sampleClient(kSampleId2, 2, QStringLiteral("sample.user2@example.com")),
        sampleClient(121214, 3, QStringLiteral("sample.user3@example.com")),
    };
}

void ClientController::sortClients()
{
    // A client without a name sorts as the empty name: first, and stably.
    m_clients->sortByKey([](const RecordPtr<Client> &c) { return c && c->name ? c->name->toLower() : QString(); });
}

QCoro::Task<void> ClientController::setClients()
{
    QPointer self(this);
    RecordList<Client> answer = co_await m_services.getClients();
    if (!self)
        co_return;
    m_clients->reset(std::move(answer));
    sortClients();
    notifyListeners();
}

void ClientController::resetClients()
{
    m_clients->reset({});
}

void ClientController::setExampleClients()
{
    m_clients->reset(sampleClients());
    notifyListeners();
}

void ClientController::_handleAuthChanges(const std::shared_ptr<UserObject> &user)
{
    if (!user || !m_clients->empty())
        resetClients();
    else
        setClients(); // not awaited
}

void ClientController::_handleExampleModeChanges(bool flag)
{
    if (!flag || !m_clients->empty())
        m_clients->reset({});
    else
        setExampleClients();
}

void ClientController::removeById(std::optional<qint64> id)
{
    m_clients->removeIf([&](const RecordPtr<Client> &c) { return c && c->id == id; });
}

QCoro::Task<void> ClientController::getClient(qint64 id)
{
    if (exampleMode() || !findClient(id))
        co_return;
    QPointer self(this);
    RecordPtr<Client> record = co_await m_services.getClient(QString::number(id));
    if (!self || !record)
        co_return;
    removeById(record->id);
    record->detailLoaded = true;
    m_clients->append(record);
    notifyListeners();
}

QCoro::Task<void> ClientController::createClient(RecordPtr<Client> client)
{
    if (!client)
        co_return;
    if (exampleMode()) {
        client->id = randomExampleId();
        m_clients->append(client);
        co_return;
    }
    QPointer self(this);
    RecordPtr<Client> stored = co_await m_services.createClient(*client);
    if (!self || !stored)
        co_return;
    m_clients->append(stored);
    sortClients();
}

QCoro::Task<void> ClientController::updateClient(RecordPtr<Client> client)
{
    if (!client)
        co_return;
    if (exampleMode()) {
        removeById(client->id);
        m_clients->append(client);
    }
    // Without a session (example mode) the service sends nothing and answers
    // null, so this changes nothing there.
    QPointer self(this);
    RecordPtr<Client> stored = co_await m_services.updateClient(*client);
    if (!self || !stored)
        co_return;
    removeById(client->id);
    m_clients->append(client);
    sortClients();
    notifyListeners();
}

QCoro::Task<void> ClientController::deleteClient(RecordPtr<Client> client)
{
    if (!client)
        co_return;
    if (exampleMode()) {
        removeById(client->id);
        sortClients();
    }
    QPointer self(this);
    const bool deleted = co_await m_services.deleteClient(*client);
    if (!self || !deleted)
        co_return;
    removeById(client->id);
    // The service deletes the client's projects and their transactions with
    // it: both lists are read again.
    if (auto *transactions = Get::find<TransactionController>())
        co_await transactions->setTransactions();
    if (!self)
        co_return;
    if (auto *projects = Get::find<ProjectController>())
        co_await projects->setProjects();
    if (!self)
        co_return;
    notifyListeners();
}

void ClientController::deleteClient(qint64 id)
{
    if (RecordPtr<Client> entry = findClient(id))
        deleteClient(entry); // not awaited
}

} // namespace brivane

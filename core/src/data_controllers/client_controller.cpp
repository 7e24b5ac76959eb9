/*
 * Supplies the client-specific parts of the shared record list: the fields the list model exposes,
 * the loading options, the sample records and the follow-up to a deletion. Creation is handed to
 * the base class, while a deletion on the service also makes the transaction and project
 * controllers reload, if they are registered.
 */
#include "data_controllers/client_controller.h"

#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "state/controller_registry.h"

namespace brivane {

namespace {
std::vector<ClientListModel::Role> clientRoles()
{
    return {
        fieldRole("clientId", &Client::id), fieldRole("name", &Client::name), fieldRole("email", &Client::email),
        fieldRole("phone", &Client::phone), fieldRole("privateNote", &Client::privateNote),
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

ClientController::ClientController(QObject *parent)
    : RecordListController({.reloadForSameAccount = false, .loadAtStart = false, .loadNeedsUser = false},
                           clientRoles(), parent)
{
}

RecordList<Client> ClientController::sampleClients()
{
    return {
        sampleClient(kSampleId1, 1, QStringLiteral("sample.user1@example.com")),
        sampleClient(kSampleId2, 2, QStringLiteral("sample.user2@example.com")),
        sampleClient(121214, 3, QStringLiteral("sample.user3@example.com")),
    };
}

QCoro::Task<ApiResult<RecordPtr<Client>>> ClientController::createClient(RecordPtr<Client> client)
{
    co_return co_await createRecord(std::move(client));
}

// Runs the two reloads one after the other, transactions first. A controller that is not
// registered is skipped.
QCoro::Task<void> ClientController::afterServiceRemoval()
{
    QPointer self(this);
    if (auto *transactions = Get::find<TransactionController>())
        co_await transactions->setTransactions();
    // This controller may be destroyed while the transactions load; the QPointer is then null and
    // the projects are not reloaded.
    if (!self)
        co_return;
    if (auto *projects = Get::find<ProjectController>())
        co_await projects->setProjects();
}

} // namespace brivane

#include "controllers/client_page_controller.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "model/project/project.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"

#include <QPointer>

namespace brivane {

namespace {
const RecordList<Client> kNoClients;
const RecordList<Project> kNoProjects;

// The route under the current one, as it was requested (a detail route
// carries its "client_id" in the name).
std::optional<QString> routeBelowCurrent()
{
    const auto &stack = Router::instance().stack();
    if (stack.size() < 2)
        return std::nullopt;
    return stack[stack.size() - 2].fullName;
}

QVariantMap toRouteParameters(const QMap<QString, QString> &parameters)
{
    QVariantMap out;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}
} // namespace

ClientPageController::ClientPageController()
    : m_projectController(Get::find<ProjectController>())
    , m_clientController(Get::find<ClientController>())
    , m_createFormKey(new FormKey(this))
    , m_editFormKey(new FormKey(this))
    , m_name(new TextInputController(this))
    , m_notes(new TextInputController(this))
    , m_phone(new TextInputController(this))
    , m_email(new TextInputController(this))
{
}

const RecordList<Client> &ClientPageController::clients() const
{
    return m_clientController ? m_clientController->clients() : kNoClients;
}

const RecordList<Project> &ClientPageController::projects() const
{
    return m_projectController ? m_projectController->projects() : kNoProjects;
}

RecordListModelBase *ClientPageController::clientsModel() const
{
    return m_clientController ? m_clientController->clientsModel() : nullptr;
}

RecordListModelBase *ClientPageController::projectsModel() const
{
    return m_projectController ? m_projectController->projectsModel() : nullptr;
}

RecordList<Project> ClientPageController::clientProjects() const
{
    RecordList<Project> out;
    if (!m_targetClient || !m_targetClient->id)
        return out;
    for (const auto &project : projects()) {
        if (project && project->clientId == m_targetClient->id)
            out.push_back(project);
    }
    return out;
}

QVariantMap ClientPageController::targetClientData() const
{
    if (!m_targetClient)
        return {};
    const Client &c = *m_targetClient;
    return {
        {QStringLiteral("clientId"), optionalToVariant(c.id)},
        {QStringLiteral("name"), optionalToVariant(c.name)},
        {QStringLiteral("email"), optionalToVariant(c.email)},
        {QStringLiteral("phone"), optionalToVariant(c.phone)},
        {QStringLiteral("privateNote"), optionalToVariant(c.privateNote)},
        {QStringLiteral("detailLoaded"), c.detailLoaded},
    };
}

void ClientPageController::setIsLoading(bool loading)
{
    if (assignIfDifferent(m_isLoading, loading))
        Q_EMIT isLoadingChanged(m_isLoading);
}

void ClientPageController::setTargetClientRecord(RecordPtr<Client> client)
{
    if (assignIfDifferent(m_targetClient, std::move(client)))
        Q_EMIT targetClientChanged();
}

void ClientPageController::clearInputs()
{
    m_name->clear();
    m_notes->clear();
    m_phone->clear();
    m_email->clear();
}

QCoro::Task<void> ClientPageController::setTargetClientTask(qint64 clientId)
{
    if (!m_clientController)
        co_return;
    RecordPtr<Client> client = m_clientController->findClient(clientId);
    if (!client)
        co_return; // not listed: the target and the inputs stay as they were
    setTargetClientRecord(client);
    if (!client->detailLoaded) {
        QPointer self(this);
        co_await m_clientController->getClient(clientId);
        if (!self)
            co_return;
    }
    m_previousRoute = routeBelowCurrent();
    m_routeParameters = {{QStringLiteral("client_id"), QString::number(clientId)}};
    // The fetch replaced the listed object.
    if (RecordPtr<Client> fetched = m_clientController->findClient(clientId))
        setTargetClientRecord(fetched);
    const Client &target = *m_targetClient;
    m_name->setText(target.name.value_or(QString()));
    m_notes->setText(target.privateNote.value_or(QString()));
    m_phone->setText(target.phone.value_or(QString()));
    m_email->setText(target.email.value_or(QString()));
    notifyListeners();
}

QCoro::Task<void> ClientPageController::createClientTask()
{
    setIsLoading(true);
    auto client = std::make_shared<Client>();
    client->id = kPlaceholderId;
    client->name = m_name->text();
    client->phone = m_phone->text();
    client->email = m_email->text();
    client->privateNote = m_notes->text();
    QPointer self(this);
    if (m_clientController)
        co_await m_clientController->createClient(client);
    if (!self)
        co_return;
    setIsLoading(false);
    Router::instance().pushUntil(QStringLiteral("/client_list"), QStringLiteral("/dashboard"));
}

QCoro::Task<void> ClientPageController::editClientTask()
{
    if (!m_targetClient)
        co_return;
    setIsLoading(true);
    RecordPtr<Client> target = m_targetClient;
    target->name = m_name->text();
    target->phone = m_phone->text();
    target->email = m_email->text();
    target->privateNote = m_notes->text();
    if (m_clientController)
        m_clientController->clientsModel()->refresh(target.get());
    QPointer self(this);
    if (m_clientController)
        co_await m_clientController->updateClient(target);
    if (!self)
        co_return;
    clearInputs();
    const std::optional<QString> previous = m_previousRoute;
    const QVariantMap parameters = toRouteParameters(m_routeParameters);
    // The navigation may remove the route that registered this controller;
    // nothing of `this` is touched after it unless it survived.
    if (previous && *previous == QLatin1String("/client_list")) {
        Router::instance().pushUntil(QStringLiteral("/client_list"), QStringLiteral("/dashboard"));
    } else if (previous && previous->contains(QLatin1String("/client_detail"))) {
        Router::instance().pushUntil(QStringLiteral("/client_detail"), QStringLiteral("/client_list"), parameters);
    }
    if (!self)
        co_return;
    setIsLoading(false);
    notifyListeners();
}

void ClientPageController::setTargetClient(qint64 clientId)
{
    setTargetClientTask(clientId); // not awaited
}

void ClientPageController::createClient()
{
    createClientTask(); // not awaited
}

void ClientPageController::editClient()
{
    editClientTask(); // not awaited
}

void ClientPageBinding::dependencies()
{
    auto &registry = ControllerRegistry::instance();
    if (!registry.isRegistered<ClientPageController>())
        registry.put<ClientPageController>(std::make_unique<ClientPageController>());
}

} // namespace brivane

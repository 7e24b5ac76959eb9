#include "controllers/client_page_controller.h"

#include "controllers/project_page_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "global_components/discard_dialog.h"
#include "global_components/form_rules.h"
#include "global_components/quick_dialog_presenter.h"
#include "helpers/tools_helper.h"
#include "model/project/project.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcClientPage, "brivane.clients.page")

namespace brivane {

namespace {
const RecordList<Client> kNoClients;
const RecordList<Project> kNoProjects;

const QString kClientList = QStringLiteral("/client_list");
const QString kClientDetail = QStringLiteral("/client_detail");
const QString kDashboard = QStringLiteral("/dashboard");

QString text(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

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

QVariantMap clientParameter(qint64 clientId)
{
    return {{QStringLiteral("client_id"), QString::number(clientId)}};
}

} // namespace

ClientPageController::ClientPageController()
    : m_projectController(Get::find<ProjectController>())
    , m_clientController(Get::find<ClientController>())
    , m_transactionController(Get::find<TransactionController>())
    , m_createFormKey(new FormKey(this))
    , m_editFormKey(new FormKey(this))
    , m_name(new TextInputController(this))
    , m_notes(new TextInputController(this))
    , m_phone(new TextInputController(this))
    , m_email(new TextInputController(this))
    , m_search(new TextInputController(this))
    , m_filteredClients(new SearchFilterModel(this))
    , m_clientProjects(new SearchFilterModel(this))
{
    // The service's limits, checked before anything is sent.
    for (FormKey *form : {m_createFormKey, m_editFormKey}) {
        form->addField(m_name, form_rules::text(form_rules::kNameMax, true));
        form->addField(m_phone, form_rules::text(form_rules::kPhoneMax));
        form->addField(m_email, form_rules::text(form_rules::kEmailMax));
        form->addField(m_notes, form_rules::text(form_rules::kNoteMax));
    }

    m_filteredClients->setSearchRoles({QByteArrayLiteral("name")});
    m_filteredClients->addComputedRole(QByteArrayLiteral("initials"), [this](int row) -> QVariant {
        const RecordPtr<Client> &client = clients()[static_cast<std::size_t>(row)];
        return Tools().getInitials(client ? client->name.value_or(QString()) : QString());
    });
    m_filteredClients->addComputedRole(QByteArrayLiteral("projectCount"), [this](int row) -> QVariant {
        const RecordPtr<Client> &client = clients()[static_cast<std::size_t>(row)];
        return client && client->id ? m_projectCounts.value(*client->id) : 0;
    });
    if (m_clientController) {
        m_filteredClients->setSourceModel(m_clientController->clientsModel());
        connect(m_clientController->clientsModel(), &RecordListModelBase::changed, this,
                &ClientPageController::onClientsChanged);
    }
    connect(m_search, &TextInputController::textChanged, m_filteredClients, &SearchFilterModel::setSearchText);

    m_clientProjects->setEqualityFilter(QByteArrayLiteral("clientId"), QVariant());
    if (m_projectController) {
        ProjectPageController::addCardRoles(m_clientProjects, m_projectController);
        m_clientProjects->setSourceModel(m_projectController->projectsModel());
        connect(m_projectController->projectsModel(), &RecordListModelBase::changed, this,
                &ClientPageController::onProjectsChanged);
    }
    onProjectsChanged();

    connect(&Router::instance(), &Router::stackChanged, this, &ClientPageController::onRouteStackChanged);
    if (auto *auth = Get::find<CoreAuthController>())
        connect(auth, &CoreAuthController::sessionOwnerChanged, this, &ClientPageController::forgetSession);
    m_lastStatus = targetStatus();
}

void ClientPageController::forgetSession()
{
    clearInputs();
    m_search->clear();
    m_createFormKey->clearErrors();
    m_editFormKey->clearErrors();
    m_requestedId.reset();
    m_lookupDone = false;
    m_previousRoute.reset();
    m_routeParameters.clear();
    m_formRouteKey = 0;
    setOptionsSheetOpen(false);
    if (m_targetClient) {
        m_targetClient.reset();
        m_clientProjects->setEqualityFilter(QByteArrayLiteral("clientId"), QVariant());
        Q_EMIT targetClientChanged();
    }
    emitStatusIfChanged();
}

bool ClientPageController::exampleMode() const
{
    auto *auth = Get::find<CoreAuthController>();
    return auth && auth->getExampleMode();
}

// A create form opened afresh starts empty and without messages; an edit
// form starts without the messages of an earlier visit.
void ClientPageController::onRouteStackChanged()
{
    Router &router = Router::instance();
    const QString path = router.currentPath();
    if (router.currentKey() == m_formRouteKey)
        return;
    if (path == QLatin1String("/create_client")) {
        m_formRouteKey = router.currentKey();
        clearInputs();
        m_createFormKey->clearErrors();
    } else if (path == QLatin1String("/edit_client")) {
        m_formRouteKey = router.currentKey();
        m_editFormKey->clearErrors();
    }
    if (path != QLatin1String("/client_detail"))
        setOptionsSheetOpen(false);
}

void ClientPageController::onClientsChanged()
{
    emitStatusIfChanged();
}

void ClientPageController::onProjectsChanged()
{
    m_projectCounts.clear();
    for (const auto &project : projects()) {
        if (project && project->clientId)
            ++m_projectCounts[*project->clientId];
    }
    m_filteredClients->refreshComputed();
    m_clientProjects->refreshComputed();
}

int ClientPageController::projectCountOf(qint64 clientId) const
{
    return m_projectCounts.value(clientId);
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

RecordListModelBase *ClientPageController::clientTransactionsModel() const
{
    return m_transactionController ? m_transactionController->clientTransactionsModel() : nullptr;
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
    const QString dash = QStringLiteral("-");
    return {
        {QStringLiteral("clientId"), optionalToVariant(c.id)},
        {QStringLiteral("name"), optionalToVariant(c.name)},
        {QStringLiteral("initials"), Tools().getInitials(c.name.value_or(QString()))},
        {QStringLiteral("email"), optionalToVariant(c.email)},
        {QStringLiteral("phone"), optionalToVariant(c.phone)},
        // What the info cards show: the value, or "-" when there is none.
        {QStringLiteral("emailText"), c.email && !c.email->isEmpty() ? *c.email : dash},
        {QStringLiteral("phoneText"), c.phone && !c.phone->isEmpty() ? *c.phone : dash},
        {QStringLiteral("privateNote"), optionalToVariant(c.privateNote)},
        {QStringLiteral("detailLoaded"), c.detailLoaded},
    };
}

QString ClientPageController::targetStatus() const
{
    if (m_isLoading)
        return QStringLiteral("loading");
    if (!m_requestedId)
        return m_targetClient ? QStringLiteral("ready") : QStringLiteral("loading");
    const bool listed = m_clientController && m_clientController->findClient(*m_requestedId);
    if (listed && m_lookupDone && m_targetClient && m_targetClient->id == m_requestedId)
        return QStringLiteral("ready");
    if (!listed && m_lookupDone)
        return QStringLiteral("missing");
    return QStringLiteral("loading");
}

void ClientPageController::emitStatusIfChanged()
{
    const QString status = targetStatus();
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    Q_EMIT targetStatusChanged();
}

void ClientPageController::setIsLoading(bool loading)
{
    if (assignIfDifferent(m_isLoading, loading))
        Q_EMIT isLoadingChanged(m_isLoading);
    emitStatusIfChanged();
}

void ClientPageController::setTargetClientRecord(RecordPtr<Client> client)
{
    if (assignIfDifferent(m_targetClient, std::move(client))) {
        m_clientProjects->setEqualityFilter(QByteArrayLiteral("clientId"), optionalToVariant(m_targetClient->id));
        Q_EMIT targetClientChanged();
    }
}

void ClientPageController::setOptionsSheetOpen(bool open)
{
    if (assignIfDifferent(m_optionsSheetOpen, open))
        Q_EMIT optionsSheetOpenChanged();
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
    if (m_requestedId != clientId) {
        m_requestedId = clientId;
        m_lookupDone = false;
        emitStatusIfChanged();
    }
    QPointer self(this);
    RecordPtr<Client> client = m_clientController->findClient(clientId);
    if (!client) {
        // Not listed: the target and the inputs stay as they were. A stale
        // link or a client deleted elsewhere would otherwise wait forever, so
        // the list is read once more and, still without it, the screens say
        // that it no longer exists.
        if (!exampleMode())
            co_await m_clientController->setClients();
        if (!self || m_requestedId != clientId)
            co_return;
        m_lookupDone = true;
        if (!m_clientController->findClient(clientId)) {
            qCInfo(lcClientPage) << "client" << clientId << "is not listed";
            emitStatusIfChanged();
            co_return;
        }
        client = m_clientController->findClient(clientId);
    }
    setTargetClientRecord(client);
    if (!client->detailLoaded) {
        co_await m_clientController->getClient(clientId);
        if (!self)
            co_return;
    }
    m_previousRoute = routeBelowCurrent();
    m_routeParameters = {{QStringLiteral("client_id"), QString::number(clientId)}};
    // The fetch replaced the listed object.
    if (RecordPtr<Client> fetched = m_clientController->findClient(clientId))
        setTargetClientRecord(fetched);
    fillInputsFromTarget();
    if (m_requestedId == clientId)
        m_lookupDone = true;
    Q_EMIT targetClientChanged();
    emitStatusIfChanged();
    notifyListeners();
}

QCoro::Task<void> ClientPageController::createClientTask()
{
    setIsLoading(true);
    m_createFormKey->setBusy(true);
    auto client = std::make_shared<Client>();
    client->id = kPlaceholderId;
    client->name = m_name->text();
    client->phone = m_phone->text();
    client->email = m_email->text();
    client->privateNote = m_notes->text();
    m_createFormKey->setSaveError(QString());
    QPointer self(this);
    ApiResult<RecordPtr<Client>> outcome = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no client list")};
    if (m_clientController)
        outcome = co_await m_clientController->createClient(client);
    if (!self)
        co_return;
    setIsLoading(false);
    m_createFormKey->setBusy(false);
    if (!outcome.ok()) {
        // The form says why and keeps what was typed.
        qCInfo(lcClientPage) << "the new client was not stored:" << outcome.error().message;
        m_createFormKey->setSaveError(form_rules::saveFailure(outcome.error()));
        co_return;
    }
    Router::instance().pushUntil(kClientList, kDashboard);
}

QCoro::Task<void> ClientPageController::editClientTask()
{
    if (!m_targetClient)
        co_return;
    setIsLoading(true);
    m_editFormKey->setBusy(true);
    m_editFormKey->setSaveError(QString());
    // The edits go out on a copy: the listed client, and every screen that
    // shows it, keeps what is stored until the service has stored the new
    // values.
    auto edited = std::make_shared<Client>(*m_targetClient);
    edited->name = m_name->text();
    edited->phone = m_phone->text();
    edited->email = m_email->text();
    edited->privateNote = m_notes->text();
    QPointer self(this);
    ApiResult<RecordPtr<Client>> outcome = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no client list")};
    if (m_clientController)
        outcome = co_await m_clientController->updateClient(edited);
    if (!self)
        co_return;
    m_editFormKey->setBusy(false);
    if (!outcome.ok()) {
        qCInfo(lcClientPage) << "the edited client was not stored:" << outcome.error().message;
        m_editFormKey->setSaveError(form_rules::saveFailure(outcome.error()));
        setIsLoading(false);
        co_return;
    }
    setTargetClientRecord(outcome.value());
    clearInputs();
    const std::optional<QString> previous = m_previousRoute;
    const QVariantMap parameters = toRouteParameters(m_routeParameters);
    // The navigation may remove the route that registered this controller;
    // nothing of `this` is touched after it unless it survived.
    if (previous && *previous == kClientList) {
        Router::instance().pushUntil(kClientList, kDashboard);
    } else if (previous && previous->contains(kClientDetail)) {
        Router::instance().pushUntil(kClientDetail, kClientList, parameters);
    }
    if (!self)
        co_return;
    setIsLoading(false);
    notifyListeners();
}

QCoro::Task<void> ClientPageController::deleteTargetTask()
{
    setOptionsSheetOpen(false);
    RecordPtr<Client> target = m_targetClient;
    QPointer self(this);
    if (target && m_clientController)
        co_await m_clientController->deleteClient(target);
    if (!self)
        co_return;
    // Also after a refused delete: the detail screen is left.
    Router::instance().back();
}

void ClientPageController::setTargetClient(qint64 clientId)
{
    setTargetClientTask(clientId); // not awaited
}

void ClientPageController::createClient()
{
    if (m_createFormKey->busy() || !m_createFormKey->validate())
        return;
    createClientTask(); // not awaited
}

void ClientPageController::editClient()
{
    if (m_editFormKey->busy() || !m_editFormKey->validate())
        return;
    editClientTask(); // not awaited
}

void ClientPageController::openCreate()
{
    Router::instance().push(QStringLiteral("/create_client"));
}

void ClientPageController::openDetail(qint64 clientId)
{
    Router::instance().push(kClientDetail, clientParameter(clientId));
}

void ClientPageController::openEdit(qint64 clientId)
{
    Router::instance().push(QStringLiteral("/edit_client"), clientParameter(clientId));
}

void ClientPageController::goBack()
{
    if (Router::instance().currentPath() != QLatin1String("/edit_client") || !editChanged()) {
        leaveEdit();
        return;
    }
    // Something typed is not stored: leaving asks first, and staying keeps it.
    askDiscardChanges(this, [this] { leaveEdit(); });
}

bool ClientPageController::editChanged() const
{
    if (!m_targetClient)
        return false;
    const Client &c = *m_targetClient;
    return m_name->text() != c.name.value_or(QString()) || m_phone->text() != c.phone.value_or(QString())
           || m_email->text() != c.email.value_or(QString()) || m_notes->text() != c.privateNote.value_or(QString());
}

void ClientPageController::fillInputsFromTarget()
{
    if (!m_targetClient)
        return;
    const Client &target = *m_targetClient;
    m_name->setText(target.name.value_or(QString()));
    m_notes->setText(target.privateNote.value_or(QString()));
    m_phone->setText(target.phone.value_or(QString()));
    m_email->setText(target.email.value_or(QString()));
}

void ClientPageController::leaveEdit()
{
    // What the inputs hold again is what is stored, so nothing unsaved is
    // shown anywhere once the form is gone.
    if (Router::instance().currentPath() == QLatin1String("/edit_client")) {
        fillInputsFromTarget();
        m_editFormKey->clearErrors();
    }
    Router::instance().back();
}

void ClientPageController::leaveDetail()
{
    clearInputs();
    Router::instance().back();
}

void ClientPageController::backToList()
{
    Router::instance().pushUntil(kClientList, kDashboard);
}

void ClientPageController::askDelete(qint64 clientId)
{
    QPointer self(this);
    MessageDialogOptions options;
    options.onCancel = [] {};
    // The dialog closes at once; the card goes when the service confirms.
    options.onConfirm = [self, clientId] {
        if (self && self->m_clientController)
            self->m_clientController->deleteClient(clientId);
    };
    options.width = desktopDialogWidth();
    showMessageDialog(text("clientDeleteBody"), text("clientDelete"), std::move(options));
}

void ClientPageController::openOptions()
{
    setOptionsSheetOpen(true);
}

void ClientPageController::closeOptions()
{
    setOptionsSheetOpen(false);
}

void ClientPageController::editFromOptions()
{
    setOptionsSheetOpen(false);
    if (m_targetClient && m_targetClient->id)
        openEdit(*m_targetClient->id);
}

void ClientPageController::deleteFromOptions()
{
    // The sheet goes first: the question is asked over the detail screen.
    setOptionsSheetOpen(false);
    QPointer self(this);
    MessageDialogOptions options;
    options.onCancel = [] {};
    options.onConfirm = [self] {
        // After the dialog has closed, so that leaving the detail screen
        // pops the route and not the dialog.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->deleteTargetTask(); // not awaited
        });
    };
    options.width = desktopDialogWidth();
    showMessageDialog(text("clientDeleteBody"), text("clientDelete"), std::move(options));
}

void ClientPageController::escape()
{
    if (m_optionsSheetOpen) {
        closeOptions();
        return;
    }
    if (QuickDialogPresenter::instance().closeTopmost())
        return;
    if (Router::instance().currentPath() == kClientDetail)
        leaveDetail();
    else
        goBack();
}

void ClientPageController::loadTransactions()
{
    if (m_transactionController && m_targetClient && m_targetClient->id)
        m_transactionController->getTransactionsByClient(*m_targetClient->id);
}

void ClientPageBinding::dependencies()
{
    auto &registry = ControllerRegistry::instance();
    if (!registry.isRegistered<ClientPageController>())
        registry.put<ClientPageController>(std::make_unique<ClientPageController>());
}

} // namespace brivane

/*
 * Carries the client screens from opening to saving. A form screen opens its form by route key,
 * setTargetClientTask looks the client up, fills that form and remembers the route below, and the
 * create and edit flows write the form into a Client, save it and navigate from what was
 * remembered. Saves and deletes suspend, and navigation can destroy the controller, so those flows
 * check a QPointer before touching members again. A change of session owner drops the form, the
 * search, the target and the remembered route together.
 */
#include "controllers/client_page_controller.h"

#include "controllers/parts/form_flow.h"
#include "controllers/parts/list_filters.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/discard_dialog.h"
#include "global_components/quick_dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/tools_helper.h"
#include "router/route_names.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcClientPage, "brivane.clients.page")

namespace brivane {

namespace {
// The route under the current one, as it was requested (a detail route
// carries its "client_id" in the name).
std::optional<QString> routeBelowCurrent()
{
    // The current route is the last entry, so the one below it is at size - 2: with dashboard,
    // client list and client detail stacked, index 1 gives the client list. A single entry has
    // nothing below it and gives nullopt.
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

// m_records has to be initialised first, because the lookup and the client filter are built from
// it; the order is that of the member declarations in the header. The slot's second callback emits
// formChanged, which makes the screens read the inputs and form keys of the newly opened form.
ClientPageController::ClientPageController()
    : m_records(PageRecords::find())
    , m_lookup(m_records.clientLookup(this))
    , m_form(this, [](ClientForm *) {}, [this] { Q_EMIT formChanged(); })
    , m_search(new TextInputController(this))
    , m_filteredClients(new ClientListFilter(m_records, this))
    , m_clientProjects(new SearchFilterModel(this))
{
    connect(m_search, &TextInputController::textChanged, m_filteredClients, &SearchFilterModel::setSearchText);
    connect(m_lookup, &RecordLookup::statusChanged, this, &ClientPageController::targetStatusChanged);

    // There is no target yet, so the filter starts on an invalid QVariant, the same value
    // forgetSession puts back.
    m_clientProjects->setEqualityFilter(QByteArrayLiteral("clientId"), QVariant());
    if (m_records.projects) {
        addProjectCardRoles(m_clientProjects, m_records.projects);
        m_clientProjects->setSourceModel(m_records.projectsModel());
        connect(m_records.projectsModel(), &RecordListModelBase::changed, m_clientProjects,
                &SearchFilterModel::refreshComputed);
    }
    if (auto *auth = Get::find<CoreAuthController>())
        connect(auth, &CoreAuthController::sessionOwnerChanged, this, &ClientPageController::forgetSession);
}

void ClientPageController::forgetSession()
{
    m_form.drop();
    m_search->clear();
    m_previousRoute.reset();
    m_routeParameters.clear();
    setOptionsSheetOpen(false);
    // The target is cleared by hand here because setTargetClientRecord reads the id of the record
    // it is given and so cannot take null.
    if (m_targetClient) {
        m_targetClient.reset();
        m_clientProjects->setEqualityFilter(QByteArrayLiteral("clientId"), QVariant());
        Q_EMIT targetClientChanged();
    }
    m_lookup->forget();
}

// A form screen opened afresh starts from a new form: empty and without
// messages (an edit form is then filled from its client).
void ClientPageController::openForm(quint64 routeKey)
{
    m_form.open(routeKey);
}

void ClientPageController::closeForm(quint64 routeKey)
{
    m_form.close(routeKey);
}

int ClientPageController::projectCountOf(qint64 clientId) const
{
    return m_filteredClients->projectCountOf(clientId);
}

const RecordList<Client> &ClientPageController::clients() const
{
    return m_records.clientList();
}

const RecordList<Project> &ClientPageController::projects() const
{
    return m_records.projectList();
}

RecordListModelBase *ClientPageController::clientsModel() const
{
    return m_records.clientsModel();
}

RecordListModelBase *ClientPageController::projectsModel() const
{
    return m_records.projectsModel();
}

SearchFilterModel *ClientPageController::filteredClients() const
{
    return m_filteredClients;
}

RecordListModelBase *ClientPageController::clientTransactionsModel() const
{
    // Null when there is no transaction controller.
    return m_records.transactions ? m_records.transactions->clientTransactionsModel() : nullptr;
}

RecordList<Project> ClientPageController::clientProjects() const
{
    RecordList<Project> out;
    // Two empty optionals compare equal, so without this check a client that has no id could be
    // matched with projects whose clientId is empty too.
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
    // Without a target the map is empty, and a screen that reads one of its keys gets undefined.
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

RecordStatus::Value ClientPageController::targetStatus() const
{
    return m_lookup->status();
}

void ClientPageController::setIsLoading(bool loading)
{
    if (assignIfDifferent(m_isLoading, loading))
        Q_EMIT isLoadingChanged(m_isLoading);
    // Outside the condition on purpose: the lookup is told of the state on each call, also when
    // the flag already had that value.
    m_lookup->setBusy(loading);
}

// The client must not be null, since its id is read below. The parameter may have been moved from
// by then, which is why the following lines read m_targetClient.
void ClientPageController::setTargetClientRecord(RecordPtr<Client> client)
{
    if (assignIfDifferent(m_targetClient, std::move(client))) {
        m_clientProjects->setEqualityFilter(QByteArrayLiteral("clientId"), optionalToVariant(m_targetClient->id));
        m_lookup->setShown(m_targetClient->id);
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
    form()->clear();
}

QCoro::Task<void> ClientPageController::setTargetClientTask(qint64 clientId)
{
    // Not listed: the target and the inputs stay as they were, and once the
    // list has been read again without it the screens say so.
    const RecordPtr<Client> client = co_await m_records.lookUpClient(m_lookup, clientId);
    if (!client)
        co_return;
    setTargetClientRecord(client);
    // editClientTask uses these two to return to where the edit began. For client 42 edited from
    // its detail screen, the route's full name contains Routes::clientDetail and the parameters
    // are client_id = "42".
    m_previousRoute = routeBelowCurrent();
    m_routeParameters = {{QStringLiteral("client_id"), QString::number(clientId)}};
    fillInputsFromTarget();
    m_lookup->finish(clientId);
    // setTargetClientRecord emits only when the record differs, so this signal also reaches the
    // screens when the same client is opened again.
    Q_EMIT targetClientChanged();
    notifyListeners();
}

QCoro::Task<void> ClientPageController::createClientTask()
{
    auto client = std::make_shared<Client>();
    // No service id exists before the save, so the new record carries the placeholder.
    client->id = kPlaceholderId;
    form()->writeInto(*client);
    // setIsLoading is private, so the shared save flow gets it wrapped in a lambda.
    co_await saveNewThenList(this, [this](bool on) { setIsLoading(on); }, form()->createKey(),
                             m_records.saveNew(client), Routes::clientList, "the new client");
}

QCoro::Task<void> ClientPageController::editClientTask()
{
    if (!m_targetClient)
        co_return;
    // The form belongs to its screen's route and can be closed while the save is running, even
    // though the controller lives on. It is therefore checked again before it is cleared.
    QPointer<ClientForm> form = this->form();
    // The edits go out on a copy: the listed client, and every screen that
    // shows it, keeps what is stored until the service has stored the new
    // values.
    auto edited = std::make_shared<Client>(*m_targetClient);
    form->writeInto(*edited);
    QPointer self(this);
    setIsLoading(true);
    const auto outcome = co_await saveForm(form->editKey(), m_records.saveChange(edited), "the edited client");
    if (!self)
        co_return;
    if (!outcome.ok()) {
        // After a refusal only the loading state is undone: the target still holds the stored
        // values and the form what was typed, so the same form can be submitted again.
        setIsLoading(false);
        co_return;
    }
    setTargetClientRecord(outcome.value());
    if (form)
        form->clear();
    // The list is compared exactly, the detail route with contains, because its full name also
    // carries the client_id. With another route below, or none, neither branch navigates.
    const std::optional<QString> previous = m_previousRoute;
    const QVariantMap parameters = toRouteParameters(m_routeParameters);
    // The navigation may remove the route that registered this controller;
    // nothing of `this` is touched after it unless it survived.
    if (previous && *previous == Routes::clientList) {
        Router::instance().pushUntil(Routes::clientList, Routes::dashboard);
    } else if (previous && previous->contains(Routes::clientDetail)) {
        Router::instance().pushUntil(Routes::clientDetail, Routes::clientList, parameters);
    }
    if (!self)
        co_return;
    setIsLoading(false);
    notifyListeners();
}

QCoro::Task<void> ClientPageController::deleteTargetTask()
{
    setOptionsSheetOpen(false);
    // This copy keeps the record alive across the wait, whatever m_targetClient is set to in the
    // meantime.
    RecordPtr<Client> target = m_targetClient;
    QPointer self(this);
    if (target && m_records.clients) {
        const ApiResult<bool> outcome = co_await m_records.clients->deleteClient(target);
        if (!outcome.ok())
            qCInfo(lcClientPage) << "the client was not deleted:" << outcome.error().message;
    }
    if (!self)
        co_return;
    // Also after a refused delete: the detail screen is left.
    Router::instance().back();
}

void ClientPageController::setTargetClient(qint64 clientId)
{
    detach(setTargetClientTask(clientId), "looking up a client");
}

void ClientPageController::createClient()
{
    // The task is passed as a lambda because a QCoro task starts running as soon as it is called;
    // calling it here would begin the save before the form was validated.
    submitForm(createFormKey(), [this] { return createClientTask(); }, "creating a client");
}

void ClientPageController::editClient()
{
    submitForm(editFormKey(), [this] { return editClientTask(); }, "editing a client");
}

void ClientPageController::openCreate()
{
    Router::instance().push(Routes::createClient);
}

void ClientPageController::openDetail(qint64 clientId)
{
    Router::instance().push(Routes::clientDetail, recordParameter("client_id", clientId));
}

void ClientPageController::openEdit(qint64 clientId)
{
    Router::instance().push(Routes::editClient, recordParameter("client_id", clientId));
}

void ClientPageController::goBack()
{
    // The question is asked only on the edit route and only when something differs; in all other
    // cases the screen is left at once.
    if (Router::instance().currentPath() != Routes::editClient || !editChanged()) {
        leaveEdit();
        return;
    }
    // Something typed is not stored: leaving asks first, and staying keeps it.
    askDiscardChanges(this, [this] { leaveEdit(); });
}

bool ClientPageController::editChanged() const
{
    // False when there is no target or no open form, as there is then nothing to compare.
    return m_targetClient && m_form.current() && m_form.current()->differsFrom(*m_targetClient);
}

void ClientPageController::fillInputsFromTarget()
{
    if (m_targetClient)
        form()->fill(*m_targetClient);
}

void ClientPageController::leaveEdit()
{
    // What the inputs hold again is what is stored, so nothing unsaved is
    // shown anywhere once the form is gone.
    if (Router::instance().currentPath() == Routes::editClient) {
        fillInputsFromTarget();
        form()->editKey()->clearErrors();
    }
    Router::instance().back();
}

void ClientPageController::leaveDetail()
{
    // current() is used because the detail screen may be left with no form open, and then there is
    // nothing to empty.
    if (ClientForm *open = m_form.current())
        open->clear();
    Router::instance().back();
}

void ClientPageController::backToList()
{
    Router::instance().pushUntil(Routes::clientList, Routes::dashboard);
}

void ClientPageController::askDelete(qint64 clientId)
{
    // No navigation follows this delete, unlike the one from the options sheet, which also leaves
    // the detail screen.
    askToDelete("clientDeleteBody", "clientDelete", m_records.clients, "deleteClient", clientId);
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

void ClientPageController::reportFromOptions()
{
    setOptionsSheetOpen(false);
    if (m_targetClient && m_targetClient->id)
        Router::instance().push(Routes::report, {{QStringLiteral("client_id"), QString::number(*m_targetClient->id)}});
}

void ClientPageController::deleteFromOptions()
{
    // The sheet goes first: the question is asked over the detail screen.
    setOptionsSheetOpen(false);
    // The question may be answered after the controller is gone, so the callbacks hold a QPointer
    // and not a plain this.
    QPointer self(this);
    askToDelete("clientDeleteBody", "clientDelete", [self] {
        // After the dialog has closed, so that leaving the detail screen
        // pops the route and not the dialog.
        QTimer::singleShot(0, self, [self] {
            if (self)
                detach(self->deleteTargetTask(), "deleting the client shown");
        });
    });
}

// Each press undoes one layer, topmost first. With a delete question open over the detail screen,
// the first Escape closes the question and the second leaves the screen. On an edit form with
// changes, goBack opens the discard question, which the next Escape closes again.
void ClientPageController::escape()
{
    if (m_optionsSheetOpen) {
        closeOptions();
        return;
    }
    if (QuickDialogPresenter::instance().closeTopmost())
        return;
    if (Router::instance().currentPath() == Routes::clientDetail)
        leaveDetail();
    else
        goBack();
}

void ClientPageController::loadTransactions()
{
    // The fetch needs a real id, so a missing target, or one without an id, requests nothing. The
    // rows are shown through clientTransactionsModel.
    if (m_records.transactions && m_targetClient && m_targetClient->id)
        m_records.transactions->getTransactionsByClient(*m_targetClient->id);
}

void ClientPageBinding::dependencies()
{
    auto &registry = ControllerRegistry::instance();
    // Without this check each client route would build another controller, one that knows nothing
    // of the target and form held by the first.
    if (!registry.isRegistered<ClientPageController>())
        registry.put<ClientPageController>(std::make_unique<ClientPageController>());
}

} // namespace brivane

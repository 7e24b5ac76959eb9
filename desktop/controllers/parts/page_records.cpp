/*
 * Gives the pages one way to read, look up and save clients and projects, whether or not the
 * controllers behind them are registered. Reads turn a missing controller into an empty list or
 * null, and saves turn it into an error result. Look-ups hand a RecordLookup a set of callbacks
 * over one controller; once it has found an id, the record itself is taken from the controller's
 * list. The functions at the end supply texts, route parameters and delete questions.
 */
#include "controllers/parts/page_records.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QLoggingCategory>

namespace brivane {

namespace {
// The list getters return references, so the empty lists need static storage; a temporary would be
// gone before the caller read it.
const RecordList<Client> kNoClients;
const RecordList<Project> kNoProjects;
} // namespace

PageRecords PageRecords::find()
{
    // Filled by position, so the order must match the fields: clients, projects, transactions,
    // logs.
    return {Get::find<ClientController>(), Get::find<ProjectController>(), Get::find<TransactionController>(),
            Get::find<LogController>()};
}

const RecordList<Client> &PageRecords::clientList() const
{
    return clients ? clients->clients() : kNoClients;
}

const RecordList<Project> &PageRecords::projectList() const
{
    return projects ? projects->projects() : kNoProjects;
}

RecordListModelBase *PageRecords::clientsModel() const
{
    return clients ? clients->clientsModel() : nullptr;
}

RecordListModelBase *PageRecords::projectsModel() const
{
    return projects ? projects->projectsModel() : nullptr;
}

RecordPtr<Client> PageRecords::client(qint64 id) const
{
    return clients ? clients->findClient(id) : nullptr;
}

RecordPtr<Project> PageRecords::project(qint64 id) const
{
    return projects ? projects->findProject(id) : nullptr;
}

bool PageRecords::exampleMode()
{
    auto *auth = Get::find<CoreAuthController>();
    return auth && auth->getExampleMode();
}

QCoro::Task<RecordPtr<Client>> PageRecords::lookUpClient(RecordLookup *lookup, qint64 id) const
{
    // Copied before the wait, since this struct may be gone when the coroutine resumes. The
    // QPointer turns null if the controller is destroyed meanwhile, and the result is then null.
    QPointer<ClientController> list(clients);
    const bool found = co_await lookup->find(id);
    co_return found && list ? list->findClient(id) : nullptr;
}

QCoro::Task<RecordPtr<Project>> PageRecords::lookUpProject(RecordLookup *lookup, qint64 id) const
{
    QPointer<ProjectController> list(projects);
    const bool found = co_await lookup->find(id);
    co_return found && list ? list->findProject(id) : nullptr;
}

namespace {
// Built without any call to the service, so a form can handle a missing list like any other failed
// save.
ApiError noList()
{
    return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no list to save into")};
}
} // namespace

QCoro::Task<ApiResult<RecordPtr<Client>>> PageRecords::saveNew(RecordPtr<Client> client) const
{
    if (!clients)
        co_return noList();
    // Nothing of this struct is read after the wait; the record is owned by the coroutine and
    // moved on to the controller.
    co_return co_await clients->createClient(std::move(client));
}

QCoro::Task<ApiResult<RecordPtr<Client>>> PageRecords::saveChange(RecordPtr<Client> client) const
{
    if (!clients)
        co_return noList();
    co_return co_await clients->updateClient(std::move(client));
}

QCoro::Task<ApiResult<RecordPtr<Project>>> PageRecords::saveNew(RecordPtr<Project> project) const
{
    if (!projects)
        co_return noList();
    co_return co_await projects->createProject(std::move(project));
}

QCoro::Task<ApiResult<RecordPtr<Project>>> PageRecords::saveChange(RecordPtr<Project> project) const
{
    if (!projects)
        co_return noList();
    co_return co_await projects->updateProject(std::move(project));
}

RecordLookup *PageRecords::clientLookup(QObject *parent) const
{
    QPointer<ClientController> list(clients);
    // The callbacks are given by position and capture a guarded pointer instead of `this`, because
    // the look-up can outlive this struct. Without a controller they find nothing and load
    // nothing.
    RecordLookup::Source source{
        [list](qint64 id) { return list && list->findClient(id); },
        [list]() -> QCoro::Task<void> {
            // Captures live in the lambda object, not in the coroutine's frame, so `list` is used
            // only up to the wait and not after it.
            if (list)
                co_await list->setClients();
        },
        &PageRecords::exampleMode,
        [list](qint64 id) {
            const RecordPtr<Client> listed = list ? list->findClient(id) : nullptr;
            // Only a listed record whose detail is still to be loaded answers false; an id that is
            // not listed answers true.
            return !listed || listed->detailLoaded;
        },
        [list](qint64 id) -> QCoro::Task<void> {
            if (list)
                co_await list->getClient(id);
        },
    };
    return new RecordLookup(std::move(source), clientsModel(), parent);
}

// Built like clientLookup, over the project list and its detail call; keep the two in step.
RecordLookup *PageRecords::projectLookup(QObject *parent) const
{
    QPointer<ProjectController> list(projects);
    RecordLookup::Source source{
        [list](qint64 id) { return list && list->findProject(id); },
        [list]() -> QCoro::Task<void> {
            if (list)
                co_await list->setProjects();
        },
        &PageRecords::exampleMode,
        [list](qint64 id) {
            const RecordPtr<Project> listed = list ? list->findProject(id) : nullptr;
            return !listed || listed->detailLoaded;
        },
        [list](qint64 id) -> QCoro::Task<void> {
            if (list)
                co_await list->getProjectDetail(id);
        },
    };
    return new RecordLookup(std::move(source), projectsModel(), parent);
}

// The one definition of the category that form_flow.h declares for its templates.
Q_LOGGING_CATEGORY(lcFormFlow, "brivane.pages.forms")

QString pageText(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

QVariantMap recordParameter(const char *name, qint64 id)
{
    // The id travels as decimal text: "client_id" with 42 becomes {"client_id": "42"}.
    return {{QLatin1String(name), QString::number(id)}};
}

void askToDelete(const char *bodyKey, const char *titleKey, std::function<void()> onConfirm)
{
    MessageDialogOptions options;
    options.onCancel = [] {};
    options.onConfirm = std::move(onConfirm);
    options.width = desktopDialogWidth();
    showMessageDialog(pageText(bodyKey), pageText(titleKey), std::move(options));
}

void askToDelete(const char *bodyKey, const char *titleKey, QObject *list, const char *remove, qint64 id)
{
    // The list may be destroyed while the question is open, hence the QPointer. `remove` is kept
    // as a bare pointer until the user confirms, so pass a string literal. The method is looked up
    // by name at run time and must be invokable with one qint64; the compiler does not check this.
    askToDelete(bodyKey, titleKey, [list = QPointer<QObject>(list), remove, id] {
        if (list)
            QMetaObject::invokeMethod(list, remove, Q_ARG(qint64, id));
    });
}

} // namespace brivane

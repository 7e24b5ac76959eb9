/*
 * Re-reads named lists from the service and shows a notice when a failure would otherwise go
 * unnoticed. A call to reload() starts run() detached or, while one is under way, leaves its names
 * in m_again. run() awaits reloadLists(), which works through the lists in order, and then either
 * starts a follow-up for the waiting names or judges the outcome.
 */
#include "controllers/list_reload.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/logging.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QPointer>

#include <utility>

namespace brivane {

namespace {

template <typename C>
QCoro::Task<ApiResult<Done>> reloadOf()
{
    C *controller = Get::find<C>();
    // A kind whose controller is not found counts as done, so the remaining kinds are still read.
    if (!controller)
        co_return Done{};
    QCoro::Task<ApiResult<Done>> asking = controller->reload();
    co_return co_await std::move(asking);
}

QCoro::Task<ApiResult<Done>> reloadKind(const QString &kind)
{
    if (kind == QLatin1String("clients"))
        return reloadOf<ClientController>();
    if (kind == QLatin1String("projects"))
        return reloadOf<ProjectController>();
    if (kind == QLatin1String("transactions"))
        return reloadOf<TransactionController>();
    // Any other name lands here, so callers check knownKind() first; a new kind needs both a
    // branch here and an entry there.
    return reloadOf<LogController>();
}

bool knownKind(const QString &kind)
{
    static const QStringList known{QStringLiteral("clients"), QStringLiteral("projects"),
                                   QStringLiteral("transactions"), QStringLiteral("logs")};
    return known.contains(kind);
}

} // namespace

ListReload::ListReload(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<ApiResult<Done>> ListReload::reloadLists(QStringList kinds)
{
    // Checked in a pass of its own, so that a bad last name cannot leave the earlier lists already
    // replaced.
    for (const QString &kind : std::as_const(kinds)) {
        if (!knownKind(kind))
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no list named %1").arg(kind)};
    }
    for (const QString &kind : std::as_const(kinds)) {
        QCoro::Task<ApiResult<Done>> asking = reloadKind(kind);
        ApiResult<Done> outcome = co_await std::move(asking);
        if (!outcome.ok()) {
            qCInfo(lcData).noquote() << "the" << kind << "list was not read again:" << outcome.error().message;
            co_return outcome;
        }
    }
    co_return Done{};
}

void ListReload::reload(const QStringList &kinds)
{
    if (m_busy) {
        // Merged without duplicates: "clients" waiting plus a press for "clients" and "logs"
        // leaves "clients", "logs".
        for (const QString &kind : kinds) {
            if (!m_again.contains(kind))
                m_again.append(kind);
        }
        return;
    }
    detach(run(kinds), "reloading the lists");
}

QCoro::Task<void> ListReload::run(QStringList kinds)
{
    QPointer self(this);
    setBusy(true);
    QCoro::Task<ApiResult<Done>> asking = reloadLists(std::move(kinds));
    const ApiResult<Done> outcome = co_await std::move(asking);
    // This object may be destroyed during the wait; members are off limits until this check.
    if (!self)
        co_return;
    // Cleared before the follow-up, as reload() would otherwise only queue the names again.
    setBusy(false);
    if (!m_again.isEmpty()) {
        // Emptied as it is handed over, or each follow-up would start another. This run's failure
        // gets no notice here; the follow-up's outcome decides.
        reload(std::exchange(m_again, {}));
        co_return;
    }
    // A refusal was shown by the REST client with the service's words, and a
    // time-out once per burst; the rest would go unnoticed.
    if (outcome.ok() || outcome.failedWith(ApiErrorKind::Refused) || outcome.failedWith(ApiErrorKind::Timeout))
        co_return;
    if (auto *presenter = DialogPresenter::instance())
        presenter->showSnackbar(allTranslations().text(QStringLiteral("listsNotReloadedTitle")),
                                allTranslations().text(QStringLiteral("listsNotReloaded")), 5000);
}

void ListReload::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

} // namespace brivane

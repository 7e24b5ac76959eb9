/*
 * Lists the changes the account's store has set aside and lets the user queue one again or let it
 * go. The list is built in reload() alone: it follows the current sync status, reads the store,
 * turns what it read into maps and signals when they differ from those held. The session, the
 * language, the name lists and the sync status all lead back to it. Both actions name a change by
 * its order number, and read the list again once the store has answered.
 */
#include "controllers/pending_changes_page_controller.h"

#include "controllers/parts/pending_change_view.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/project_controller.h"
#include "global_components/dialog_presenter.h"
#include "local_store/account_records.h"
#include "local_store/sync_status.h"
#include "router/route_names.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QTimer>

namespace brivane {

namespace {
// The text of a key in the interface language (not QObject::tr, which a
// member function would otherwise find first).
QString phrase(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}


// The look-ups find their controller when they are called and capture nothing, so they hold no
// pointer to one that may go away. An id that is not listed, or a controller that is not
// registered, gives an empty string.
PendingChangeNames listedNames()
{
    PendingChangeNames names;
    names.currencySymbol = [](qint64 id) -> QString {
        if (auto *currencies = Get::find<CurrencyController>()) {
            for (const auto &currency : currencies->currencies()) {
                // The symbol is taken first, then the code: a currency with the code "EUR" and no
                // symbol is named "EUR", one with neither gets an empty string.
                if (currency && currency->id == id)
                    return currency->symbols.value_or(currency->code.value_or(QString()));
            }
        }
        return {};
    };
    names.clientName = [](qint64 id) -> QString {
        auto *clients = Get::find<ClientController>();
        const auto client = clients ? clients->findById(id) : nullptr;
        return client ? client->name.value_or(QString()) : QString();
    };
    names.projectName = [](qint64 id) -> QString {
        auto *projects = Get::find<ProjectController>();
        const auto project = projects ? projects->findById(id) : nullptr;
        return project ? project->name.value_or(QString()) : QString();
    };
    return names;
}
} // namespace

PendingChangesPageController::PendingChangesPageController() = default;

void PendingChangesPageController::onInit()
{
    m_session = Get::find<CoreAuthController>();
    if (m_session)
        connect(m_session, &CoreAuthController::sessionOwnerChanged, this, &PendingChangesPageController::reload);
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &PendingChangesPageController::reload);
    // A change names its currency, client and project by id: read again once
    // the lists that know their names have loaded or changed.
    if (auto *currencies = Get::find<CurrencyController>())
        connect(currencies, &CurrencyController::currenciesChanged, this, &PendingChangesPageController::reload);
    if (auto *clients = Get::find<ClientController>())
        connect(clients, &Controller::updated, this, &PendingChangesPageController::reload);
    if (auto *projects = Get::find<ProjectController>())
        connect(projects, &Controller::updated, this, &PendingChangesPageController::reload);
    reload();
}

// Null without a session, in example mode, and when the account has no store, so callers test one
// pointer for all of these.
AccountRecords *PendingChangesPageController::records() const
{
    if (!m_session || m_session->getExampleMode())
        return nullptr;
    AccountRecords *records = m_session->accountRecords();
    return records && records->store() ? records : nullptr;
}

void PendingChangesPageController::follow()
{
    // The status object can change with the account: listen to the one of now.
    SyncStatus *status = nullptr;
    if (AccountRecords *held = records())
        status = held->status();
    // Needed because reload() comes here on every run: connecting again to the same object would
    // make one signal reload the page several times.
    if (status == m_status)
        return;
    // Drops all connections from the old status object to this page, so the status of an earlier
    // account no longer triggers a read here.
    if (m_status)
        disconnect(m_status, nullptr, this, nullptr);
    m_status = status;
    if (status)
        connect(status, &SyncStatus::setAsideChanged, this, &PendingChangesPageController::reload);
}

void PendingChangesPageController::reload()
{
    // Comes before the read, as the account may have changed since the last one. Without records
    // both values below stay empty, which clears the earlier account's changes from the page.
    follow();
    QVariantList changes;
    QString readError;
    if (AccountRecords *held = records()) {
        StoreResult<std::vector<QueuedChange>> read = held->setAsideChanges();
        if (read.ok()) {
            const PendingChangeNames names = listedNames();
            for (const QueuedChange &change : read.value())
                changes.append(pendingChangeEntry(change, names));
        } else {
            readError = phrase("pendingNotRead").arg(read.error().message);
        }
    }
    // The lists change often; the cards are made again (and the focus lost)
    // only when what they show has changed.
    if (changes == m_changes && readError == m_readError)
        return;
    // Both are set before the signal, since changes, count and readError share it and are read
    // again when it arrives.
    m_changes = std::move(changes);
    m_readError = std::move(readError);
    Q_EMIT changesChanged();
}

QVariantMap PendingChangesPageController::entryOf(qint64 order) const
{
    for (const QVariant &entry : m_changes) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("order")).toLongLong() == order)
            return map;
    }
    return {};
}

void PendingChangesPageController::tellFailure(const char *key, const QString &why)
{
    showMessageDialog(phrase(key).arg(why), phrase("error"), desktopMessageOptions());
}

StoreResult<Done> PendingChangesPageController::reapplyChange(qint64 order)
{
    AccountRecords *held = records();
    if (!held)
        return StoreError{phrase("pendingNoStore")};
    // The store queues the values again and starts sending them itself.
    StoreResult<Done> done = held->reapply(order);
    // Runs whether or not the store accepted, so the cards match what it holds; the outcome waits
    // in done for the caller to report.
    reload();
    return done;
}

void PendingChangesPageController::reapply(qint64 order)
{
    const StoreResult<Done> done = reapplyChange(order);
    if (!done.ok())
        tellFailure("pendingNotReapplied", done.error().message);
}

// Lets the change go without asking; askDismiss() puts the question first and then comes here.
StoreResult<Done> PendingChangesPageController::dismissChange(qint64 order)
{
    AccountRecords *held = records();
    if (!held)
        return StoreError{phrase("pendingNoStore")};
    StoreResult<Done> done = held->dismiss(order);
    reload();
    return done;
}

void PendingChangesPageController::askDismiss(qint64 order)
{
    const QVariantMap entry = entryOf(order);
    if (entry.isEmpty())
        return;
    auto close = [] {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = phrase("pendingDismissTitle");
    // Both values go in with one arg call, so a title that itself contains "%2" is not mistaken
    // for the place of the second.
    request->contentText = phrase("pendingDismissBody")
                               .arg(entry.value(QStringLiteral("title")).toString(),
                                    entry.value(QStringLiteral("lost")).toString());
    request->confirmText = phrase("pendingDismissConfirm");
    request->cancelButtonText = phrase("pendingKeep");
    request->analyticsName = QStringLiteral("Discard Set Aside Change");
    request->width = desktopDialogWidth();
    // Held weakly, because the dialog may be answered after the page has gone; nothing is
    // dismissed then.
    QPointer self(this);
    request->confirm = [self, close, order] {
        close();
        // After the dialog has gone, so a failure's message is not closed with it.
        QTimer::singleShot(0, self, [self, order] {
            if (!self)
                return;
            const StoreResult<Done> done = self->dismissChange(order);
            if (!done.ok())
                self->tellFailure("pendingNotDismissed", done.error().message);
        });
    };
    request->onCancel = close;
    showCommonDialog(std::move(request));
}

void PendingChangesPageController::back()
{
    Router &router = Router::instance();
    // When this page is the only route there is nothing beneath it to return to, so the dashboard
    // takes its place; with two routes or more the top one is simply left.
    if (router.routes().size() > 1)
        router.back();
    else
        router.replaceAll(Routes::dashboard);
}

void PendingChangesPageBinding::dependencies()
{
    Get::lazyPut<PendingChangesPageController>();
}

} // namespace brivane

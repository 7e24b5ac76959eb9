#include "local_store/account_records.h"

#include "helpers/detach.h"
#include "helpers/logging.h"
#include "platform/platform_services.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace brivane {

AccountRecords::AccountRecords(QObject *parent)
    : QObject(parent)
    , m_status(new SyncStatus(this))
{
}

AccountRecords::~AccountRecords()
{
    m_queue.reset();
}

QString AccountRecords::folder()
{
    return PlatformServices::instance().pathProvider().applicationDataDirectory();
}

bool AccountRecords::openFor(const QUrl &service, qint64 userId)
{
    if (m_store && m_userId == userId && m_service == service)
        return true;
    close();
    const QString where = folder();
    if (where.isEmpty() || userId <= 0)
        return false;
    StoreResult<std::unique_ptr<LocalStore>> opened = LocalStore::open(where, service, userId);
    if (!opened.ok()) {
        // The lists read from the service as they did before there was a store.
        qCWarning(lcData).noquote() << "The account's local store could not be opened:" << opened.error().message;
        return false;
    }
    m_store = std::move(opened).value();
    m_service = service;
    m_userId = userId;
    m_queue = std::make_unique<ChangeQueue>(*m_store);
    connect(m_queue.get(), &ChangeQueue::replayed, this, &AccountRecords::replayed);
    connect(m_queue.get(), &ChangeQueue::runningChanged, m_status, &SyncStatus::setSending);
    connect(m_queue.get(), &ChangeQueue::answered, this, [this] {
        m_status->setReachable(true);
        refreshStatus();
    });
    m_status->setActive(true);
    refreshStatus(true);
    // What a previous run left waiting goes now.
    m_queue->start();
    return true;
}

void AccountRecords::close()
{
    const bool wasOpen = m_queue != nullptr;
    m_queue.reset();
    m_status->setActive(false);
    m_store.reset();
    if (wasOpen) {
        // Callers waiting for a change's outcome hear that there is none.
        ChangeQueue::Outcome ended;
        ended.stop = ChangeQueue::Stop::NoSession;
        Q_EMIT replayFinished(ended);
    }
    m_userId = 0;
    m_service = QUrl();
}

QCoro::Task<ApiResult<ChangesFeed::Outcome>> AccountRecords::catchUp()
{
    if (!m_store)
        co_return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("no local store is open")};
    // The pull under way tells every list what it brings.
    if (m_pulling)
        co_return ChangesFeed::Outcome{};
    QPointer self(this);
    m_pulling = true;
    // Held here: a sign-out during the pull closes the store for the
    // session, not under the feed that is writing to it.
    const std::shared_ptr<LocalStore> store = m_store;
    ChangesFeed feed(*store, Api::instance());
    ApiResult<ChangesFeed::Outcome> outcome = co_await feed.pull();
    if (!self)
        co_return outcome;
    m_pulling = false;
    // Pulled for a store that was closed meanwhile: nobody lists it.
    if (store != m_store)
        co_return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session ended during the pull")};
    if (outcome.ok()) {
        Q_EMIT changesArrived(outcome.value());
    } else {
        const ApiErrorKind why = outcome.error().kind;
        // Out of reach: the stored records stand until the next pull.
        if (why != ApiErrorKind::Network && why != ApiErrorKind::Timeout && why != ApiErrorKind::NoSession) {
            qCInfo(lcData).noquote() << "The changes feed cannot serve this client; the lists are read in full:"
                                     << outcome.error().status << outcome.error().message;
            Q_EMIT feedUnavailable();
        }
    }
    co_return outcome;
}

void AccountRecords::keep(RecordKind kind, qint64 id, const QJsonObject &record)
{
    if (!m_store)
        return;
    // Revision 0 until the feed says which write it was; the entry is
    // replaced then.
    ChangeEntry entry{recordKindName(kind), id, 0, false, record};
    const StoreResult<Done> kept = m_store->applyFeed({entry}, std::nullopt);
    if (!kept.ok())
        qCWarning(lcData).noquote() << "A saved record could not be kept in the local store:" << kept.error().message;
}

void AccountRecords::forget(RecordKind kind, qint64 id)
{
    if (!m_store)
        return;
    ChangeEntry entry{recordKindName(kind), id, 0, true, {}};
    const StoreResult<Done> gone = m_store->applyFeed({entry}, std::nullopt);
    if (!gone.ok())
        qCWarning(lcData).noquote() << "A removed record stays in the local store:" << gone.error().message;
}

StoreResult<Done> AccountRecords::removeStore()
{
    if (!m_store)
        return Done{};
    const QUrl service = m_service;
    const qint64 userId = m_userId;
    close();
    return LocalStore::remove(folder(), service, userId);
}

void AccountRecords::refreshStatus(bool setAsideMoved)
{
    if (!m_store)
        return;
    const StoreResult<LocalStore::ChangeCounts> counts = m_store->changeCounts();
    if (!counts.ok()) {
        qCWarning(lcData).noquote() << "The local store cannot say what waits:" << counts.error().message;
        return;
    }
    m_status->setCounts(int(counts.value().waiting), int(counts.value().setAside), setAsideMoved);
}

void AccountRecords::replayed(const ChangeQueue::Outcome &outcome)
{
    if (outcome.stop == ChangeQueue::Stop::AlreadyRunning)
        return;
    // An answer of any kind means the service is there, even if the replay
    // then stopped at a change it could not finish.
    if (!outcome.settled.empty() || outcome.stop == ChangeQueue::Stop::Drained)
        m_status->setReachable(true);
    else if (outcome.stop == ChangeQueue::Stop::Unreachable)
        m_status->setReachable(false);
    refreshStatus(outcome.refused + outcome.conflicts > 0);
    if (!outcome.touched.empty()) {
        ChangesFeed::Outcome changed;
        changed.touched = outcome.touched;
        Q_EMIT changesArrived(changed);
    }
    Q_EMIT replayFinished(outcome);
    // A write burst went through: what other clients did meanwhile comes
    // with one pull, and the revisions of what was just written with it.
    if (outcome.applied > 0 && m_store)
        detach(catchUp(), "reading the changes after a write burst");
}

QCoro::Task<AccountRecords::Submitted> AccountRecords::submit(QueuedChange change, std::optional<StoredRecord> before)
{
    Submitted out;
    if (!m_queue) {
        out.result = Submitted::Result::Ended;
        co_return out;
    }
    refreshStatus();
    // Being waited out: asking now would only wait for the same silence.
    if (m_queue->retryScheduled() && m_queue->backoff().failures() > 0)
        co_return out;
    const QPointer self(this);
    const std::shared_ptr<LocalStore> store = m_store;
    const qint64 order = change.order;
    m_queue->claim(order, std::move(before));
    // A replay under way takes the change in when it reaches it; one that
    // ended just before it was queued did not, and another goes.
    for (int round = 0; round < 3; ++round) {
        ChangeQueue::Outcome outcome;
        if (!m_queue->running()) {
            QCoro::Task<ChangeQueue::Outcome> replaying = m_queue->replayAndSchedule();
            outcome = co_await std::move(replaying);
        } else {
            outcome = co_await qCoro(this, &AccountRecords::replayFinished);
        }
        if (!self || store != m_store || !m_queue) {
            out.result = Submitted::Result::Ended;
            co_return out;
        }
        if (std::optional<ChangeQueue::Settled> settled = m_queue->takeSettled(order)) {
            m_queue->release(order);
            using Result = ChangeQueue::Settled::Result;
            out.result = settled->result == Result::Applied ? Submitted::Result::Applied
                : settled->result == Result::Refused       ? Submitted::Result::Refused
                                                           : Submitted::Result::Conflict;
            out.settled = std::move(settled);
            co_return out;
        }
        if (outcome.stop != ChangeQueue::Stop::Drained && outcome.stop != ChangeQueue::Stop::AlreadyRunning)
            break;
    }
    // From here on it is one of the queue's: a refusal later is set aside
    // and shown with the others.
    m_queue->release(order);
    co_return out;
}

StoreResult<std::vector<QueuedChange>> AccountRecords::setAsideChanges()
{
    if (!m_store)
        return std::vector<QueuedChange>{};
    StoreResult<std::vector<QueuedChange>> all = m_store->changes();
    if (!all.ok())
        return all.error();
    std::vector<QueuedChange> out;
    for (QueuedChange &change : std::move(all).value()) {
        if (change.state != ChangeState::Waiting)
            out.push_back(std::move(change));
    }
    return out;
}

StoreResult<Done> AccountRecords::reapply(qint64 order)
{
    if (!m_store)
        return StoreError{QStringLiteral("no local store is open")};
    StoreResult<std::vector<QueuedChange>> all = m_store->changes(ChangeState::Conflict);
    if (!all.ok())
        return all.error();
    const auto found = std::find_if(all.value().begin(), all.value().end(),
                                    [order](const QueuedChange &c) { return c.order == order; });
    if (found == all.value().end())
        return StoreError{QStringLiteral("no conflict %1 is set aside (a refused change is edited and saved again)")
                              .arg(order)};
    const QueuedChange conflict = *found;
    StoreResult<std::optional<StoredRecord>> current = m_store->record(conflict.kind, conflict.recordId);
    if (!current.ok())
        return current.error();
    ChangesFeed::Outcome changed;
    changed.touched.emplace_back(conflict.kind, conflict.recordId);
    // The user's values on the service's current version: a change of the
    // record as it stands there, or the record made again when it is gone.
    if (conflict.operation == ChangeOperation::Delete) {
        if (current.value()) {
            const StoreResult<std::optional<QueuedChange>> queued = m_store->queueDelete(conflict.kind, conflict.recordId);
            if (!queued.ok())
                return queued.error();
        }
    } else if (current.value() && conflict.operation == ChangeOperation::Update) {
        // The record here shows the service's version until the answer puts
        // the result there: the change holds what is sent, not what is shown.
        const StoreResult<QueuedChange> queued =
            m_store->queueUpdate(conflict.kind, conflict.recordId, conflict.values, QJsonObject());
        if (!queued.ok())
            return queued.error();
    } else {
        QJsonObject values = conflict.values;
        values.remove(QStringLiteral("id"));
        const StoreResult<QueuedChange> queued = m_store->queueCreate(conflict.kind, values, QJsonObject());
        if (!queued.ok())
            return queued.error();
        changed.touched.emplace_back(conflict.kind, queued.value().recordId);
    }
    const StoreResult<Done> dismissed = m_store->dismiss(order);
    if (!dismissed.ok())
        return dismissed;
    refreshStatus(true);
    Q_EMIT changesArrived(changed);
    sendNow();
    return Done{};
}

StoreResult<Done> AccountRecords::dismiss(qint64 order)
{
    if (!m_store)
        return StoreError{QStringLiteral("no local store is open")};
    StoreResult<std::vector<QueuedChange>> setAside = setAsideChanges();
    if (!setAside.ok())
        return setAside.error();
    std::optional<QueuedChange> change;
    for (QueuedChange &entry : std::move(setAside).value()) {
        if (entry.order == order)
            change = std::move(entry);
    }
    StoreResult<Done> dismissed = m_store->dismiss(order);
    refreshStatus(true);
    // A conflict already put the service's version here; a refused change
    // left what the user typed (or took the record away, for a removal).
    if (dismissed.ok() && change && change->state == ChangeState::Refused
        && change->operation != ChangeOperation::Create && change->recordId > 0)
        detach(readServiceVersion(change->kind, change->recordId), "reading a record back after a dismissal");
    return dismissed;
}

QCoro::Task<void> AccountRecords::readServiceVersion(RecordKind kind, qint64 id)
{
    const QPointer self(this);
    const std::shared_ptr<LocalStore> store = m_store;
    RecordChangeRequest request;
    request.method = "GET";
    request.path = collectionPath(kind) + QLatin1Char('/') + QString::number(id);
    QCoro::Task<ApiResult<RecordExchange>> reading = Api::instance().sendRecordChange(std::move(request));
    const ApiResult<RecordExchange> answer = co_await std::move(reading);
    if (!self || store != m_store || !answer.ok())
        co_return;
    const int status = answer.value().status;
    const QJsonValue data = answer.value().body.toObject().value(QLatin1String("data"));
    ChangeEntry entry{recordKindName(kind), id, answer.value().revision.value_or(0), false, {}};
    if (status == 200 && data.isObject())
        entry.record = data.toObject();
    else if (status == 404 || status == 410)
        entry.deleted = true;
    else
        co_return;
    const StoreResult<Done> applied = m_store->applyFeed({entry}, std::nullopt);
    if (!applied.ok()) {
        qCWarning(lcData).noquote() << "A record read back could not be stored:" << applied.error().message;
        co_return;
    }
    ChangesFeed::Outcome changed;
    changed.touched.emplace_back(kind, id);
    Q_EMIT changesArrived(changed);
}

QJsonObject AccountRecords::flatValues(const QueuedChange &change)
{
    QJsonObject flat = change.values;
    const QJsonArray pairs = flat.take(QLatin1String("fields")).toArray();
    for (const QJsonValue &pair : pairs) {
        const QJsonObject field = pair.toObject();
        flat.insert(field.value(QLatin1String("key")).toString(), field.value(QLatin1String("value")));
    }
    return flat;
}

void AccountRecords::sendNow()
{
    if (m_queue)
        m_queue->start();
}

} // namespace brivane

#include "local_store/change_queue.h"

#include "helpers/detach.h"
#include "helpers/logging.h"
#include "translations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace brivane {

QString collectionPath(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Client:
        return QStringLiteral("/clients");
    case RecordKind::Project:
        return QStringLiteral("/projects");
    case RecordKind::Transaction:
        return QStringLiteral("/transactions");
    case RecordKind::Log:
        return QStringLiteral("/logs");
    }
    return {};
}

namespace {

QByteArray revisionTag(qint64 revision)
{
    return '"' + QByteArray::number(revision) + '"';
}

// The service's words for a refusal: its message, else its errors joined.
QString reasonOf(const QJsonValue &body)
{
    const QJsonObject object = body.toObject();
    const QString message = object.value(QLatin1String("message")).toString();
    if (!message.isEmpty())
        return message;
    QStringList errors;
    for (const QJsonValue &error : object.value(QLatin1String("errors")).toArray())
        errors << error.toString();
    return errors.join(QLatin1Char(' '));
}

std::optional<StoredRecord> recordOf(RecordKind kind, const RecordExchange &answer)
{
    const QJsonValue data = answer.body.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject record = data.toObject();
    const QJsonValue id = record.value(QLatin1String("id"));
    if (!id.isDouble())
        return std::nullopt;
    return StoredRecord{kind, qint64(id.toDouble()), answer.revision.value_or(0), record};
}

// What the record holds for a key of a change's body: a reference sent as
// "client_id" comes back as the nested "client" record.
QJsonValue heldValue(const QJsonObject &record, const QString &key)
{
    if (record.contains(key))
        return record.value(key);
    if (key.endsWith(QLatin1String("_id"))) {
        const QJsonValue nested = record.value(key.chopped(3));
        if (nested.isObject())
            return nested.toObject().value(QLatin1String("id"));
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Amounts go out as numbers and come back as decimal text ("81").
bool sameValue(const QJsonValue &sent, const QJsonValue &held)
{
    if (sent == held)
        return true;
    const auto asNumber = [](const QJsonValue &value) -> std::optional<double> {
        if (value.isDouble())
            return value.toDouble();
        bool ok = false;
        const double number = value.isString() ? value.toString().toDouble(&ok) : 0;
        return ok ? std::optional<double>(number) : std::nullopt;
    };
    if (sent.isDouble() == held.isDouble())
        return false;
    const std::optional<double> a = asNumber(sent);
    const std::optional<double> b = asNumber(held);
    return a && b && *a == *b;
}

// True when the record the service holds already shows every value the
// change sets: the change itself was applied, and only its answer was lost
// (or another device made the same edit). Values are compared as the service
// answers them; a field it gives in another form counts as different, so
// anything in doubt is still shown as a conflict.
bool showsTheChange(const QueuedChange &change, const QJsonObject &record)
{
    // The body sends some attributes as a "fields" list of key/value pairs;
    // the record holds every attribute under its own key.
    QJsonObject values = change.values;
    const QJsonArray pairs = values.take(QLatin1String("fields")).toArray();
    for (const QJsonValue &pair : pairs) {
        const QJsonObject field = pair.toObject();
        values.insert(field.value(QLatin1String("key")).toString(), field.value(QLatin1String("value")));
    }
    values.remove(QLatin1String("id"));
    if (values.isEmpty())
        return false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!sameValue(it.value(), heldValue(record, it.key())))
            return false;
    }
    return true;
}

} // namespace

std::chrono::seconds RetryBackoff::delayAfter(int failures)
{
    if (failures <= 0)
        return std::chrono::seconds{0};
    std::chrono::seconds delay = kFirstDelay;
    for (int i = 1; i < failures && delay < kLongestDelay; ++i)
        delay *= 2;
    return std::min(delay, kLongestDelay);
}

ChangeQueue::ChangeQueue(LocalStore &store, Api &api, QObject *parent)
    : ChangeQueue(store, parent)
{
    m_api = &api;
}

ChangeQueue::ChangeQueue(LocalStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { detach(replayInBackground(), "replaying the change queue"); });
}

void ChangeQueue::start()
{
    m_retry.stop();
    detach(replayInBackground(), "replaying the change queue");
}

QCoro::Task<void> ChangeQueue::replayInBackground()
{
    QCoro::Task<Outcome> replaying = replayAndSchedule();
    const Outcome outcome = co_await std::move(replaying);
    Q_UNUSED(outcome);
}

void ChangeQueue::claim(qint64 order, std::optional<StoredRecord> before)
{
    m_claims.insert(order, Claim{std::move(before), std::nullopt});
}

std::optional<ChangeQueue::Settled> ChangeQueue::takeSettled(qint64 order)
{
    const auto it = m_claims.find(order);
    if (it == m_claims.end())
        return std::nullopt;
    return std::exchange(it->settled, std::nullopt);
}

void ChangeQueue::release(qint64 order)
{
    m_claims.remove(order);
}

void ChangeQueue::touch(Outcome &outcome, const Settled &settled)
{
    const RecordKind kind = settled.change.kind;
    outcome.touched.emplace_back(kind, settled.change.recordId);
    if (!settled.record || settled.record->id == settled.change.recordId)
        return;
    outcome.touched.emplace_back(kind, settled.record->id);
    // The store rewrote what named the local id; the lists holding those
    // records read them again.
    if (settled.result == Settled::Result::Applied && settled.change.operation == ChangeOperation::Create) {
        const StoreResult<std::vector<std::pair<RecordKind, qint64>>> referring =
            m_store.referringTo(kind, settled.record->id);
        if (referring.ok())
            outcome.touched.insert(outcome.touched.end(), referring.value().begin(), referring.value().end());
    }
}

void ChangeQueue::stop()
{
    m_retry.stop();
}

void ChangeQueue::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

QCoro::Task<ChangeQueue::Outcome> ChangeQueue::replayAndSchedule()
{
    const QPointer<ChangeQueue> self(this);
    QCoro::Task<Outcome> replaying = replay();
    Outcome outcome = co_await std::move(replaying);
    if (!self)
        co_return outcome;
    if (outcome.stop == Stop::Unreachable) {
        const std::chrono::seconds wait = m_backoff.failed();
        qCInfo(lcData).noquote() << "The service is not reachable; the waiting changes go again in" << wait.count()
                                 << "s";
        m_retry.start(wait);
    }
    co_return outcome;
}

QCoro::Task<ChangeQueue::Outcome> ChangeQueue::replay()
{
    Outcome outcome;
    if (m_running) {
        outcome.stop = Stop::AlreadyRunning;
        co_return outcome;
    }
    setRunning(true);
    for (;;) {
        const StoreResult<std::optional<QueuedChange>> next = m_store.nextWaiting();
        if (!next.ok()) {
            outcome.stop = Stop::StoreFailed;
            outcome.detail = next.error().message;
            break;
        }
        if (!next.value()) {
            outcome.stop = Stop::Drained;
            break;
        }
        QString detail;
        Settled settled;
        const QPointer<ChangeQueue> self(this);
        const StoreResult<bool> marked = m_store.setInFlight(next.value()->order);
        if (!marked.ok()) {
            outcome.stop = Stop::StoreFailed;
            outcome.detail = marked.error().message;
            break;
        }
        m_retrying = marked.value();
        QCoro::Task<Step> sending = send(*next.value(), &detail, &settled);
        const Step step = co_await std::move(sending);
        if (!self) {
            // The queue (and with it the store's owner) went while the
            // change was under way; its outcome is read again next time.
            outcome.stop = Stop::StoreFailed;
            co_return outcome;
        }
        (void)m_store.setInFlight(0);
        if (step == Step::Applied || step == Step::Refused || step == Step::Conflict) {
            settled.result = step == Step::Applied ? Settled::Result::Applied
                : step == Step::Refused           ? Settled::Result::Refused
                                                  : Settled::Result::Conflict;
            touch(outcome, settled);
            if (const auto claimed = m_claims.find(settled.change.order); claimed != m_claims.end())
                claimed->settled = settled;
            outcome.settled.push_back(std::move(settled));
            Q_EMIT answered();
        }
        if (step == Step::Applied) {
            ++outcome.applied;
        } else if (step == Step::Refused) {
            ++outcome.refused;
        } else if (step == Step::Conflict) {
            ++outcome.conflicts;
        } else {
            outcome.stop = step == Step::NoSession ? Stop::NoSession
                : step == Step::StoreFailed      ? Stop::StoreFailed
                                                 : Stop::Unreachable;
            outcome.detail = detail;
            break;
        }
        // An answer came: the service is there.
        m_backoff.succeeded();
    }
    if (outcome.stop == Stop::Drained)
        m_backoff.succeeded();
    setRunning(false);
    Q_EMIT replayed(outcome);
    co_return outcome;
}

QCoro::Task<ChangeQueue::Step> ChangeQueue::send(const QueuedChange &change, QString *detail, Settled *settled)
{
    settled->change = change;
    RecordChangeRequest request;
    const QString base = collectionPath(change.kind);
    if (change.operation != ChangeOperation::Create && change.recordId < 0) {
        // Its creation was set aside: there is nothing on the service to change.
        const StoreResult<Done> kept = m_store.setAside(
            change, ChangeState::Refused, allTranslations().text(QStringLiteral("changeOfRecordNotCreated")),
            std::nullopt);
        if (!kept.ok()) {
            *detail = kept.error().message;
            co_return Step::StoreFailed;
        }
        co_return Step::Refused;
    }
    switch (change.operation) {
    case ChangeOperation::Create: {
        QJsonObject body = change.values;
        body.remove(QStringLiteral("id"));
        request.method = "POST";
        request.path = base;
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.headers.append({QByteArrayLiteral("Idempotency-Key"), change.clientKey.toLatin1()});
        break;
    }
    case ChangeOperation::Update:
        request.method = "PUT";
        request.path = base + QLatin1Char('/') + QString::number(change.recordId);
        request.body = QJsonDocument(change.values).toJson(QJsonDocument::Compact);
        request.headers.append({QByteArrayLiteral("If-Match"), revisionTag(change.baseRevision)});
        break;
    case ChangeOperation::Delete:
        request.method = "DELETE";
        request.path = base + QLatin1Char('/') + QString::number(change.recordId);
        request.headers.append({QByteArrayLiteral("If-Match"), revisionTag(change.baseRevision)});
        break;
    }

    const QPointer<ChangeQueue> self(this);
    QCoro::Task<ApiResult<RecordExchange>> exchanging = api().sendRecordChange(std::move(request));
    const ApiResult<RecordExchange> result = co_await std::move(exchanging);
    if (!self)
        co_return Step::StoreFailed;
    if (!result.ok()) {
        *detail = result.error().message;
        co_return result.error().kind == ApiErrorKind::NoSession ? Step::NoSession : Step::Unreachable;
    }
    const RecordExchange &answer = result.value();
    settled->status = answer.status;
    settled->body = answer.body;
    if (answer.status == 401) {
        // The session is not accepted: nothing about the change itself was
        // judged, so it waits for the next sign-in instead of being set aside.
        *detail = QStringLiteral("the session was not accepted");
        co_return Step::NoSession;
    }
    if (answer.status >= 500 || answer.status == 408 || answer.status == 429) {
        // The service is there but failing or busy: as good as away, try
        // again later.
        *detail = QStringLiteral("status %1").arg(answer.status);
        co_return Step::Unreachable;
    }

    Step step = Step::Applied;
    StoreResult<Done> recorded = Done{};
    if (answer.status >= 200 && answer.status < 300) {
        std::optional<StoredRecord> record;
        if (change.operation != ChangeOperation::Delete) {
            record = recordOf(change.kind, answer);
            if (!record) {
                *detail = QStringLiteral("the answer holds no record");
                co_return Step::Unreachable;
            }
        }
        settled->record = record;
        // A creation sent again may be answered as the record is now, with
        // other devices' changes in it: the edits waiting behind it were not
        // made on that, unless it still shows just what was created.
        const bool laterChangesFollow = !(change.operation == ChangeOperation::Create && m_retrying && record
                                          && !showsTheChange(change, record->record));
        recorded = m_store.acknowledge(change, std::move(record), laterChangesFollow);
    } else if (change.operation == ChangeOperation::Delete && answer.status == 404) {
        // Already gone (this deletion's answer was lost, or another device
        // removed it too): what the user asked for holds.
        settled->record = std::nullopt;
        recorded = m_store.acknowledge(change, std::nullopt);
    } else if (const std::optional<StoredRecord> current = answer.status == 412 && change.operation == ChangeOperation::Update
                   ? recordOf(change.kind, answer)
                   : std::nullopt;
               current && showsTheChange(change, current->record)) {
        settled->record = current;
        recorded = m_store.acknowledge(change, current);
    } else if (answer.status == 412 || (answer.status == 404 && change.operation != ChangeOperation::Create)
               || (answer.status == 410 && change.operation == ChangeOperation::Create)) {
        // Changed or gone on the service since the user saw it: the
        // service's version stands, the user's values wait in the change.
        step = Step::Conflict;
        std::optional<StoredRecord> current;
        if (answer.status == 412)
            current = recordOf(change.kind, answer);
        settled->record = current;
        recorded = m_store.setAside(change, ChangeState::Conflict, reasonOf(answer.body), std::move(current));
    } else {
        step = Step::Refused;
        if (const auto claimed = m_claims.constFind(change.order); claimed != m_claims.cend()) {
            // Its caller shows the service's reasons and keeps what the user
            // typed: set aside as well, it would be told twice.
            settled->withdrawn = true;
            recorded = m_store.withdraw(change, claimed->before);
        } else {
            // A refused change or deletion left the record on the service as it
            // was; the record here goes back to that version, read now. Without
            // it the change waits and is sent again (a refusal changes nothing).
            std::optional<StoredRecord> current;
            if (change.operation != ChangeOperation::Create) {
                RecordChangeRequest reading;
                reading.method = "GET";
                reading.path = base + QLatin1Char('/') + QString::number(change.recordId);
                QCoro::Task<ApiResult<RecordExchange>> asking = api().sendRecordChange(std::move(reading));
                const ApiResult<RecordExchange> read = co_await std::move(asking);
                if (!self)
                    co_return Step::StoreFailed;
                if (read.ok() && read.value().status == 200)
                    current = recordOf(change.kind, read.value());
                if (!current && !(read.ok() && read.value().status == 404)) {
                    *detail = QStringLiteral("the refused record could not be read again");
                    co_return read.ok() && read.value().status == 401 ? Step::NoSession : Step::Unreachable;
                }
            }
            recorded = m_store.setAside(change, ChangeState::Refused, reasonOf(answer.body), std::move(current));
        }
    }
    if (!recorded.ok()) {
        *detail = recorded.error().message;
        co_return Step::StoreFailed;
    }
    co_return step;
}

} // namespace brivane

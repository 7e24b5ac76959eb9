#pragma once

#include "services/api_result.h"
#include "services/sync_calls.h"

#include <QJsonObject>
#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace brivane {

// The four kinds of records the lists show, as the changes feed names them.
enum class RecordKind { Client, Project, Transaction, Log };
[[nodiscard]] QString recordKindName(RecordKind kind);
inline size_t qHash(RecordKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}
[[nodiscard]] std::optional<RecordKind> recordKindFromName(const QString &name);

enum class ChangeOperation { Create, Update, Delete };
// Waiting: still to be sent. Refused: the service would not take it (its
// reason kept). Conflict: the record had changed or gone on the service;
// the service's version stands and the user's values wait for a decision.
enum class ChangeState { Waiting, Refused, Conflict };

struct StoredRecord {
    RecordKind kind = RecordKind::Client;
    // Negative: made here and not yet acknowledged by the service.
    qint64 id = 0;
    qint64 revision = 0;
    QJsonObject record;
};

struct QueuedChange {
    qint64 order = 0; // the order the changes were made in
    RecordKind kind = RecordKind::Client;
    ChangeOperation operation = ChangeOperation::Create;
    qint64 recordId = 0;
    QString clientKey;     // creations: sent as Idempotency-Key
    qint64 baseRevision = 0; // changes and deletions: sent as If-Match
    QJsonObject values;    // what the user made the record (empty for a deletion)
    ChangeState state = ChangeState::Waiting;
    QString reason;
    // A conflict: the record as the service holds it now; none when it is gone.
    std::optional<QJsonObject> serviceVersion;
};

struct StoreError {
    QString message;
};

// What every store operation completes with: the value or why there is none.
template <typename T>
class [[nodiscard]] StoreResult
{
public:
    StoreResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    StoreResult(StoreError error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }
    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    [[nodiscard]] const T &value() const & { return std::get<0>(m_state); }
    // By value: `for (auto &r : store.records(k).value())` must not loop over
    // a reference into a result that is already gone.
    [[nodiscard]] T value() && { return std::get<0>(std::move(m_state)); }
    [[nodiscard]] const StoreError &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, StoreError> m_state;
};

// The records of one account on one service, kept on this machine, and the
// changes made to them that the service has not acknowledged yet. One
// SQLite file (owner-only) per account and service; every step is one
// transaction in write-ahead logging with full syncs, so a program killed at
// any moment reopens either before or after the step, never in between.
class LocalStore
{
public:
    ~LocalStore();
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    // The file's name for that account on that service, made from the
    // service's address and the user's id only (never from a token).
    [[nodiscard]] static QString fileName(const QUrl &service, qint64 userId);
    // Opens (or makes) the store in `folder` (made owner-only if missing).
    static StoreResult<std::unique_ptr<LocalStore>> open(const QString &folder, const QUrl &service, qint64 userId);
    // Removes the account's store with its write-ahead files.
    static StoreResult<Done> remove(const QString &folder, const QUrl &service, qint64 userId);

    [[nodiscard]] QString path() const { return m_path; }

    // --- records
    StoreResult<std::vector<StoredRecord>> records(RecordKind kind);
    StoreResult<std::optional<StoredRecord>> record(RecordKind kind, qint64 id);
    // The feed revision the records are up to date with (0: never read).
    StoreResult<qint64> feedRevision();
    // One page of the changes feed, in one transaction. Records with a change
    // still waiting keep the user's values: that change is sent with the
    // revision it was made on, and the service tells whether it still fits.
    // `revision` is stored as the feed revision unless it is none.
    StoreResult<Done> applyFeed(const std::vector<ChangeEntry> &entries, std::optional<qint64> revision);
    // The end of reading the whole feed again: acknowledged records that it
    // did not list are gone on the service and go here too.
    StoreResult<Done> finishResync(const QSet<std::pair<RecordKind, qint64>> &listed, qint64 revision);

    // --- the queue (each one step: the record here changes with it)
    // A new record under a local (negative) id and a fresh creation key.
    // `values` are what is sent; `shown`, what the record here holds
    // meanwhile, in the form the service answers with (the values
    // themselves when none; an empty object leaves the record here as it
    // is: the service's answer puts it there).
    StoreResult<QueuedChange> queueCreate(RecordKind kind, QJsonObject values,
                                          std::optional<QJsonObject> shown = std::nullopt);
    // The change is made on the revision stored for the record now (an
    // edit of a record whose creation waits goes out after it, on the
    // revision the creation gets).
    StoreResult<QueuedChange> queueUpdate(RecordKind kind, qint64 id, QJsonObject values,
                                          std::optional<QJsonObject> shown = std::nullopt);
    // The deletion of a record made here whose creation has not gone out
    // yet takes that creation back instead: nothing of it is sent.
    // Completes with the deletion, or with no change when it only took a
    // creation that had not gone out yet back.
    StoreResult<std::optional<QueuedChange>> queueDelete(RecordKind kind, qint64 id);
    // The change that is on its way to the service now (none: 0). A
    // creation that went out once cannot be taken back, even when no answer
    // came: the service may hold it, so its deletion follows it. That it
    // went out is written down before it is sent, so a program killed while
    // waiting knows it too.
    // Completes with whether the change had gone out before (a retry).
    StoreResult<bool> setInFlight(qint64 order);

    // The oldest change still waiting.
    StoreResult<std::optional<QueuedChange>> nextWaiting();
    StoreResult<std::vector<QueuedChange>> changes(std::optional<ChangeState> state = std::nullopt);
    StoreResult<qint64> waitingCount();
    // Changes waiting, and set aside (refused or in conflict).
    struct ChangeCounts {
        qint64 waiting = 0;
        qint64 setAside = 0;
    };
    StoreResult<ChangeCounts> changeCounts();

    // The service took the change; `answer` is the record it answered with
    // (none for a deletion). A creation's record takes its real id here, and
    // every queued change and stored record that named the local id is
    // rewritten to it; later waiting changes of the record move to the new
    // revision.
    // `laterChangesFollow` false: the answer may not be the revision this
    // change made (a repeated creation answers the record as it is now, with
    // what other devices changed since), so the later waiting changes keep
    // the revision they were made on and meet the newer one as a conflict.
    StoreResult<Done> acknowledge(const QueuedChange &change, std::optional<StoredRecord> answer,
                                  bool laterChangesFollow = true);
    // Sets the change aside with its reason, and takes the service's
    // version (none: the service has no such record) as the record here.
    StoreResult<Done> setAside(const QueuedChange &change, ChangeState state, QString reason,
                               std::optional<StoredRecord> serviceVersion);
    // The user let a set-aside change go.
    StoreResult<Done> dismiss(qint64 order);
    // The service refused a change whose user was shown why: it never
    // happened. The record here goes back to `before` (none: a creation, it
    // goes).
    StoreResult<Done> withdraw(const QueuedChange &change, std::optional<StoredRecord> before);
    // The records here that name this one (projects of a client,
    // transactions and logs of a project).
    StoreResult<std::vector<std::pair<RecordKind, qint64>>> referringTo(RecordKind kind, qint64 id);

private:
    LocalStore(sqlite3 *db, QString path);

    sqlite3 *m_db = nullptr;
    QString m_path;
    qint64 m_inFlight = 0;
};

} // namespace brivane

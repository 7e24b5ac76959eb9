#pragma once

#include "local_store/change_queue.h"
#include "local_store/changes_feed.h"
#include "local_store/sync_status.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>

namespace brivane {

// The local store of the account that is signed in, as the lists use it:
// opened when an account's session begins (in the data folder, one file per
// account and service), closed when it ends. The lists fill from it at once
// and then ask catchUp(), which brings it up to date through the changes
// feed. An ask while a pull runs starts none (that pull serves it), and
// every pull's outcome is told to all lists, whichever of them asked:
// its changes (changesArrived), or that the service cannot tell what
// changed (feedUnavailable), when the lists read their records in full.
class AccountRecords : public QObject
{
    Q_OBJECT
public:
    explicit AccountRecords(QObject *parent = nullptr);
    ~AccountRecords() override;

    // Opens the store of this account on this service (closing any other);
    // false when there is no data folder or the file cannot be opened, in
    // which case the lists read from the service as before.
    bool openFor(const QUrl &service, qint64 userId);
    void close();

    // Null while no store is open. Shared so that a pull under way keeps
    // the store it writes to alive past a sign-out.
    [[nodiscard]] std::shared_ptr<LocalStore> store() const { return m_store; }
    [[nodiscard]] qint64 userId() const { return m_userId; }
    [[nodiscard]] QUrl service() const { return m_service; }
    // Where the stores live: the program's data folder (empty: none).
    [[nodiscard]] static QString folder();

    // One pull of the changes feed into the open store; while one runs
    // already, completes at once with nothing read.
    QCoro::Task<ApiResult<ChangesFeed::Outcome>> catchUp();

    // A write the service acknowledged, kept so that the next start shows
    // it; the next pull brings its revision.
    void keep(RecordKind kind, qint64 id, const QJsonObject &record);
    void forget(RecordKind kind, qint64 id);

    // Closes and deletes the file of the account that was open.
    StoreResult<Done> removeStore();

    // --- the queue of changes, as the window shows it
    // Never null; lives as long as this object (inactive while no store is open).
    [[nodiscard]] SyncStatus *status() const { return m_status; }
    // The changes the service refused and those that met a newer version,
    // oldest first.
    StoreResult<std::vector<QueuedChange>> setAsideChanges();
    // A conflict: the user's values are queued again on the service's
    // current version (an update; a creation when the record is gone), the
    // old entry goes and a replay starts. A refused change is an error here:
    // the user edits the record and saves it instead.
    StoreResult<Done> reapply(qint64 order);
    // The user lets a set-aside change go. A refused change or removal of
    // a record the service holds left the user's values here: the
    // service's version is read again (and the lists told) afterwards.
    StoreResult<Done> dismiss(qint64 order);
    // Replays the queue now (the indicator's "try again").
    void sendNow();
    // A change's values with its optional fields beside the others, as in
    // the service's version of the record (the request body lists them as
    // key/value pairs under "fields"), for showing the two side by side.
    [[nodiscard]] static QJsonObject flatValues(const QueuedChange &change);
    // Null while no store is open.
    [[nodiscard]] ChangeQueue *queue() const { return m_queue.get(); }

    // What became of a change a list made and waited for.
    struct Submitted {
        enum class Result {
            Applied,  // the service took it (settled holds its record)
            Refused,  // the service refused it; it was taken back (settled holds the answer)
            Conflict, // it met a newer version and was set aside
            Kept,     // no answer: it waits here and goes with the queue
            Ended     // the store closed meanwhile (signed out)
        };
        Result result = Result::Kept;
        std::optional<ChangeQueue::Settled> settled;
    };
    // Sends a change just queued (with everything waiting before it) and
    // completes with its outcome. While the service is being waited out
    // (the back-off runs), nothing is tried: the change is kept at once and
    // goes behind the others. `before`: the record as it was, which a
    // refusal puts back.
    QCoro::Task<Submitted> submit(QueuedChange change, std::optional<StoredRecord> before);
    // Reads the store's figures into status() again.
    void refreshStatus(bool setAsideMoved = false);

Q_SIGNALS:
    // These records changed in the store: a pull brought them (a resync:
    // reread all), or the queue's answers or a set-aside decision did.
    void changesArrived(const brivane::ChangesFeed::Outcome &outcome);
    // The feed answered but cannot serve this client (an older service
    // without it, or one that would not catch up even from the start).
    void feedUnavailable();
    // A replay of the queue ended (also, with NoSession, when the store
    // closes under waiting callers).
    void replayFinished(const brivane::ChangeQueue::Outcome &outcome);

private:
    void replayed(const ChangeQueue::Outcome &outcome);
    QCoro::Task<void> readServiceVersion(RecordKind kind, qint64 id);

    SyncStatus *m_status = nullptr;
    std::shared_ptr<LocalStore> m_store;
    // Destroyed before the store it sends from.
    std::unique_ptr<ChangeQueue> m_queue;
    QUrl m_service;
    qint64 m_userId = 0;
    bool m_pulling = false;
};

} // namespace brivane

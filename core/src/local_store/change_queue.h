#pragma once

#include "local_store/local_store.h"
#include "services/api.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace brivane {

// The path of a kind's records below the service's address ("/clients").
[[nodiscard]] QString collectionPath(RecordKind kind);

// How long the queue waits after the service could not be reached: the
// tracker's rule, 5 seconds after the first failure, doubling with each
// further one, at most 5 minutes; a replay that reaches the service starts
// again from the first.
class RetryBackoff
{
public:
    static constexpr std::chrono::seconds kFirstDelay{5};
    static constexpr std::chrono::seconds kLongestDelay{300};

    [[nodiscard]] static std::chrono::seconds delayAfter(int failures);
    [[nodiscard]] int failures() const { return m_failures; }
    // The wait before the next attempt.
    std::chrono::seconds failed() { return delayAfter(++m_failures); }
    void succeeded() { m_failures = 0; }

private:
    int m_failures = 0;
};

// Sends the store's waiting changes to the service, oldest first, one at a
// time, each exactly once: a creation carries its key (a repeated one gets
// the record made the first time), a change or deletion the revision it was
// made on. A change the service refuses or that meets a newer version is
// set aside and the next one goes; no answer at all ends the replay, which
// is tried again after the back-off.
class ChangeQueue : public QObject
{
    Q_OBJECT
public:
    enum class Stop {
        Drained,       // nothing waits any more
        Unreachable,   // no answer (network, time-out, the service failing): retried later
        NoSession,     // nothing was sent
        StoreFailed,   // the store could not record an outcome
        AlreadyRunning // another replay is under way; this one did nothing
    };
    // What became of one change the service answered.
    struct Settled {
        enum class Result { Applied, Refused, Conflict };
        Result result = Result::Applied;
        QueuedChange change;
        // Applied: the service's record (none for a deletion); a conflict:
        // the service's version (none when the record is gone).
        std::optional<StoredRecord> record;
        // The service's answer as it came (a refusal's reasons).
        int status = 0;
        QJsonValue body;
        // Refused and taken back instead of set aside (a claimed change).
        bool withdrawn = false;
    };
    struct Outcome {
        int applied = 0;
        int refused = 0;
        int conflicts = 0;
        Stop stop = Stop::Drained;
        QString detail; // why it stopped, for the log
        // Every change the service answered, in the order sent.
        std::vector<Settled> settled;
        // The records here those answers changed: the records themselves
        // under their ids before and after, and those naming a record that
        // took its real id.
        std::vector<std::pair<RecordKind, qint64>> touched;
    };

    ChangeQueue(LocalStore &store, Api &api, QObject *parent = nullptr);
    // Sends through the process-wide client, looked up at every change, so
    // that a host (or a test) that replaces it is followed.
    explicit ChangeQueue(LocalStore &store, QObject *parent = nullptr);

    // One replay of everything waiting.
    QCoro::Task<Outcome> replay();
    // One replay and, when the service could not be reached, the next one
    // after the back-off.
    QCoro::Task<Outcome> replayAndSchedule();
    // Replays now and, while the service cannot be reached, again after the
    // back-off, until the queue drains.
    void start();
    void stop();

    // A caller waits for this change's outcome and shows a refusal to the
    // user itself: a refused claimed change is withdrawn (the record goes
    // back to `before`) instead of set aside. Its outcome is kept for
    // takeSettled until the claim is released.
    void claim(qint64 order, std::optional<StoredRecord> before);
    [[nodiscard]] std::optional<Settled> takeSettled(qint64 order);
    void release(qint64 order);

    [[nodiscard]] const RetryBackoff &backoff() const { return m_backoff; }
    [[nodiscard]] bool retryScheduled() const { return m_retry.isActive(); }
    [[nodiscard]] bool running() const { return m_running; }

Q_SIGNALS:
    void replayed(const brivane::ChangeQueue::Outcome &outcome);
    void runningChanged(bool running);
    // The service answered one change and the store holds the outcome (the
    // figures of a long replay move as it goes).
    void answered();

private:
    enum class Step { Applied, Refused, Conflict, Unreachable, NoSession, StoreFailed };
    QCoro::Task<Step> send(const QueuedChange &change, QString *detail, Settled *settled);
    QCoro::Task<void> replayInBackground();
    void touch(Outcome &outcome, const Settled &settled);

    [[nodiscard]] Api &api() const { return m_api ? *m_api : Api::instance(); }

    LocalStore &m_store;
    Api *m_api = nullptr;
    RetryBackoff m_backoff;
    QTimer m_retry;
    void setRunning(bool running);

    bool m_running = false;
    // The change being sent had gone out before (its answer never came).
    bool m_retrying = false;
    struct Claim {
        std::optional<StoredRecord> before;
        std::optional<Settled> settled;
    };
    QHash<qint64, Claim> m_claims;
};

} // namespace brivane

Q_DECLARE_METATYPE(brivane::ChangeQueue::Outcome)

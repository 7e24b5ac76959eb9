#pragma once

#include <QDateTime>
#include <QObject>

namespace brivane {

// Where the signed-in account's changes stand, for the window's quiet
// indicator: how many still wait to be sent, how many were set aside for
// the user to decide on, whether the service answered the last attempt and
// since when it has not. Kept by AccountRecords, which tells it every
// change of the store and every outcome of the queue; it only holds the
// figures and says when they move.
class SyncStatus : public QObject
{
    Q_OBJECT
    // An account's store is open (false in example mode and signed out).
    Q_PROPERTY(bool active READ active NOTIFY changed)
    // Changes the service has not acknowledged yet.
    Q_PROPERTY(int waiting READ waiting NOTIFY changed)
    // Refused changes and conflicts awaiting the user's decision.
    Q_PROPERTY(int setAside READ setAside NOTIFY changed)
    // The last attempt reached the service (true until one does not).
    Q_PROPERTY(bool reachable READ reachable NOTIFY changed)
    // When the service was first missed; invalid while it is reachable.
    Q_PROPERTY(QDateTime unreachableSince READ unreachableSince NOTIFY changed)
    // A replay of the queue is under way.
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
public:
    explicit SyncStatus(QObject *parent = nullptr);

    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] int waiting() const { return m_waiting; }
    [[nodiscard]] int setAside() const { return m_setAside; }
    [[nodiscard]] bool reachable() const { return m_reachable; }
    [[nodiscard]] QDateTime unreachableSince() const { return m_unreachableSince; }
    [[nodiscard]] bool sending() const { return m_sending; }

    // --- kept by AccountRecords
    // Closing resets everything: a signed-out window has nothing waiting.
    void setActive(bool active);
    // `setAsideMoved`: the set-aside entries changed even if their number
    // did not (one dismissed while another was set aside).
    void setCounts(int waiting, int setAside, bool setAsideMoved = false);
    // The first miss after an answer starts the "since"; later misses keep it.
    void setReachable(bool reachable, const QDateTime &at = QDateTime::currentDateTimeUtc());
    void setSending(bool sending);

Q_SIGNALS:
    void changed();
    // The list of set-aside changes is not what it was: read it again.
    void setAsideChanged();

private:
    bool m_active = false;
    int m_waiting = 0;
    int m_setAside = 0;
    bool m_reachable = true;
    QDateTime m_unreachableSince;
    bool m_sending = false;
};

} // namespace brivane

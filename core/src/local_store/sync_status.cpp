/*
 * Each setter compares with what is held, stores the new figures and only then emits, so a slot
 * reading back sees the new state and repeated values cause no signal.
 */
#include "local_store/sync_status.h"

namespace brivane {

SyncStatus::SyncStatus(QObject *parent)
    : QObject(parent)
{
}

void SyncStatus::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Noted before the reset below zeroes the count, so the list's signal is sent only if there
    // were entries to clear.
    const bool hadSetAside = m_setAside > 0;
    if (!active) {
        m_waiting = 0;
        m_setAside = 0;
        m_reachable = true;
        m_unreachableSince = QDateTime();
        m_sending = false;
    }
    Q_EMIT changed();
    if (hadSetAside && !active)
        Q_EMIT setAsideChanged();
}

void SyncStatus::setCounts(int waiting, int setAside, bool setAsideMoved)
{
    const bool setAsideDiffers = setAside != m_setAside;
    if (waiting == m_waiting && !setAsideDiffers && !setAsideMoved)
        return;
    // Compared before the members are overwritten. With 2 set aside before and after but
    // `setAsideMoved` true, only setAsideChanged goes out.
    const bool figuresDiffer = waiting != m_waiting || setAsideDiffers;
    m_waiting = waiting;
    m_setAside = setAside;
    if (figuresDiffer)
        Q_EMIT changed();
    if (setAsideDiffers || setAsideMoved)
        Q_EMIT setAsideChanged();
}

void SyncStatus::setReachable(bool reachable, const QDateTime &at)
{
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    m_unreachableSince = reachable ? QDateTime() : at;
    Q_EMIT changed();
}

void SyncStatus::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    Q_EMIT changed();
}

} // namespace brivane

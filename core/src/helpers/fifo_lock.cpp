#include "helpers/fifo_lock.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace brivane {

void FifoLock::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // Hand the lock straight to the oldest waiter: it stays locked, so no
    // newcomer can slip in between.
    auto next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [next]() { next.resume(); }, Qt::QueuedConnection);
}

} // namespace brivane

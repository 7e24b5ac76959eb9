/*
 * Suspends coroutines while one process-wide flag is closed and resumes them through a signal when
 * it opens.
 */
#include "services/first_screen_gate.h"

#include <QCoroSignal>
#include <QObject>

namespace brivane {

namespace {
class Gate : public QObject
{
    Q_OBJECT
public:
    bool closed = false;
Q_SIGNALS:
    void opened();
};

Gate &gate()
{
    // Deliberately never destroyed: waiters may be suspended on it at exit.
    static auto *instance = new Gate;
    return *instance;
}
} // namespace

void FirstScreenGate::close()
{
    gate().closed = true;
}

void FirstScreenGate::open()
{
    if (!gate().closed)
        return;
    // Cleared before the signal, so that a waiter it resumes finds the gate open and leaves its
    // loop.
    gate().closed = false;
    Q_EMIT gate().opened();
}

bool FirstScreenGate::isOpen()
{
    return !gate().closed;
}

QCoro::Task<void> FirstScreenGate::untilOpen()
{
    // Tested again after each wake-up, as the gate may have closed meanwhile.
    while (!isOpen())
        co_await qCoro(&gate(), &Gate::opened);
}

} // namespace brivane

#include "first_screen_gate.moc"

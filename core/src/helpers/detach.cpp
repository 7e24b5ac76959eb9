/*
 * Wraps a running task in a coroutine that awaits it and turns an escaping exception into a
 * warning.
 */
#include "helpers/detach.h"

#include "helpers/logging.h"

#include <QString>

#include <exception>

namespace brivane {

namespace {
// Both parameters are taken by value because the coroutine can outlive the caller's statement.
QCoro::Task<void> guarded(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCWarning(lcTasks).noquote() << what << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcTasks).noquote() << what << "failed";
    }
}
} // namespace

void detach(QCoro::Task<void> task, const char *what)
{
    guarded(std::move(task), QString::fromUtf8(what)); // runs on; its own failures are logged above
}

} // namespace brivane

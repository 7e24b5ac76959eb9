#pragma once

#include <QCoroTask>

#include <utility>

namespace brivane {

// Starts-and-forgets a task. The task already runs (QCoro tasks start at
// once); this keeps it from failing silently: an exception that escapes it
// is written to the "brivane.tasks" log under `what` instead of being lost
// with the task nobody awaits.
void detach(QCoro::Task<void> task, const char *what);

template <typename T>
void detach(QCoro::Task<T> task, const char *what)
{
    detach([](QCoro::Task<T> running) -> QCoro::Task<void> { co_await std::move(running); }(std::move(task)), what);
}

} // namespace brivane

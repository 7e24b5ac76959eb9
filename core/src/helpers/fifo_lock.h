#pragma once

#include <coroutine>
#include <deque>

namespace brivane {

// A first-come-first-served lock for coroutines on the UI thread. Waiters are
// resumed from the event loop (not from inside unlock) so long queues never
// nest stack frames, and strictly in the order they asked.
class FifoLock
{
public:
    class Awaiter
    {
    public:
        explicit Awaiter(FifoLock &lock) : m_lock(lock) {}
        bool await_ready() const noexcept { return m_lock.tryLock(); }
        void await_suspend(std::coroutine_handle<> handle) { m_lock.m_waiters.push_back(handle); }
        void await_resume() const noexcept {}

    private:
        FifoLock &m_lock;
    };

    [[nodiscard]] Awaiter lock() { return Awaiter(*this); }
    void unlock();
    [[nodiscard]] bool isLocked() const { return m_locked; }

private:
    bool tryLock()
    {
        // A newcomer may not overtake anyone already queued.
        if (m_locked || !m_waiters.empty())
            return false;
        m_locked = true;
        return true;
    }

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

// Releases a FifoLock at scope exit.
class FifoLockGuard
{
public:
    explicit FifoLockGuard(FifoLock &lock) : m_lock(&lock) {}
    FifoLockGuard(const FifoLockGuard &) = delete;
    FifoLockGuard &operator=(const FifoLockGuard &) = delete;
    ~FifoLockGuard()
    {
        if (m_lock)
            m_lock->unlock();
    }

private:
    FifoLock *m_lock;
};

} // namespace brivane

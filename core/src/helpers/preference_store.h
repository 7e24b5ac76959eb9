#pragma once

#include "helpers/fifo_lock.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace brivane {

// The process-wide copy of what the client keeps on the machine. Plain entries
// come from the platform's key-value store; the session token from the
// credential store. Every access goes through one FIFO lock, so operations
// take effect in the order they were issued even when nobody awaits them.
class PreferenceStore
{
public:
    static PreferenceStore &instance();

    // Waits for the store (loading it on first use) and holds the lock until
    // the returned guard is destroyed.
    class Access;
    QCoro::Task<void> acquire();
    void release() { m_lock.unlock(); }

    // Valid only between acquire() and release().
    [[nodiscard]] QVariant value(const QString &key) const { return m_values.value(key); }
    [[nodiscard]] bool contains(const QString &key) const { return m_values.contains(key); }
    bool setValue(const QString &key, const QVariant &value);
    bool remove(const QString &key);

    [[nodiscard]] std::optional<QString> token() const { return m_token; }
    QCoro::Task<bool> writeToken(std::optional<QString> token);
    // Each service's session is kept under a key of its own (see
    // ServiceAddress::tokenKey); a new key reads that service's session.
    [[nodiscard]] QString tokenKey() const { return m_tokenKey; }
    QCoro::Task<void> setTokenKey(QString key);

    // False once the credential store answered that it is not there (the
    // token then lives in memory for this run). Every later write and
    // removal still goes to the store: one that appears later is used, and a
    // sign-out always removes what an earlier write may have left there.
    [[nodiscard]] bool isSecureStorageAvailable() const { return m_secureAvailable; }

    // Forgets the loaded copy so the next access reloads from the platform
    // (a new process, as far as the store can tell). Tests only.
    void resetForTests();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> readToken();
    // The store is not there: log it, and tell the user once, in the window,
    // when it concerns a session being kept.
    void storeUnavailable(bool keepingASession);

    FifoLock m_lock;
    bool m_loaded = false;
    bool m_secureAvailable = true;
    bool m_warned = false;
    bool m_told = false;
    QVariantMap m_values;
    std::optional<QString> m_token;
    QString m_tokenKey = QStringLiteral("token");
};

// RAII form of acquire()/release() for coroutine bodies.
class PreferenceStore::Access
{
public:
    Access() = default;
    Access(const Access &) = delete;
    Access &operator=(const Access &) = delete;
    ~Access() { PreferenceStore::instance().release(); }
};

} // namespace brivane

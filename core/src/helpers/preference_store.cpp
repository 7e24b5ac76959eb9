#include "helpers/preference_store.h"

#include "global_components/dialog_presenter.h"
#include "helpers/logging.h"
#include "platform/platform_services.h"
#include "translations.h"

namespace brivane {

namespace {

// Whether the store already holds `value` under a key. The desktop's settings
// file keeps no types: a flag or a number written earlier reads back as text
// ("false", "17"), so plain values also count as equal by their text.
bool holdsSameValue(const QVariant &stored, const QVariant &value)
{
    if (stored == value)
        return true;
    const auto plain = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::QString:
            return true;
        default:
            return false;
        }
    };
    return plain(stored) && plain(value) && stored.toString() == value.toString();
}
} // namespace

PreferenceStore &PreferenceStore::instance()
{
    static PreferenceStore store;
    return store;
}

QCoro::Task<void> PreferenceStore::acquire()
{
    co_await m_lock.lock();
    if (!m_loaded)
        co_await load();
}

QCoro::Task<void> PreferenceStore::load()
{
    auto &platform = PlatformServices::instance();
    m_values = platform.keyValueStore().load();
    co_await readToken();
    m_loaded = true;
}

QCoro::Task<void> PreferenceStore::setTokenKey(QString key)
{
    if (key == m_tokenKey)
        co_return;
    m_tokenKey = std::move(key);
    co_await readToken();
}

QCoro::Task<void> PreferenceStore::readToken()
{
    auto &platform = PlatformServices::instance();
    const CredentialResult result = co_await platform.credentialStore().read(m_tokenKey);
    switch (result.status) {
    case CredentialStatus::Ok:
        m_token = result.value;
        break;
    case CredentialStatus::NotFound:
        m_token.reset();
        break;
    case CredentialStatus::Unavailable:
        m_token.reset();
        storeUnavailable(false);
        break;
    case CredentialStatus::Failed:
        m_token.reset();
        qCWarning(lcPreferences) << "The stored session could not be read; signing in again stores a new one.";
        break;
    }
}

void PreferenceStore::storeUnavailable(bool keepingASession)
{
    m_secureAvailable = false;
    if (!m_warned) {
        m_warned = true;
        qCWarning(lcPreferences).noquote()
            << "No credential store is reachable: the session is kept in memory only and will not "
               "survive a restart of Brivane.";
    }
    if (keepingASession && !m_told) {
        m_told = true;
        showMessageDialog(allTranslations().text(QStringLiteral("sessionNotKept")),
                          allTranslations().text(QStringLiteral("error")),
                          desktopMessageOptions());
    }
}

bool PreferenceStore::setValue(const QString &key, const QVariant &value)
{
    // Every start writes "seen"; rewriting and flushing a file that already
    // says so costs disk time before the first screen, for nothing.
    const auto held = m_values.constFind(key);
    if (held != m_values.cend() && holdsSameValue(*held, value))
        return true;
    m_values.insert(key, value);
    return PlatformServices::instance().keyValueStore().setValue(key, value);
}

bool PreferenceStore::remove(const QString &key)
{
    const bool had = m_values.remove(key) > 0;
    const bool removed = PlatformServices::instance().keyValueStore().remove(key);
    return removed || !had;
}

QCoro::Task<bool> PreferenceStore::writeToken(std::optional<QString> token)
{
    m_token = token;
    // Always asked, also after it once said it was not there: nothing earlier
    // may make a later write, or a sign-out's removal, be skipped.
    auto &store = PlatformServices::instance().credentialStore();
    // One co_await per statement, on a named task: g++ 12 mishandles the
    // temporaries of a conditional expression that suspends (see
    // docs/ARCHITECTURE.md, "Coroutines and lifetimes").
    CredentialResult result;
    if (token) {
        QCoro::Task<CredentialResult> writing = store.write(m_tokenKey, *token);
        result = co_await std::move(writing);
    } else {
        QCoro::Task<CredentialResult> removing = store.remove(m_tokenKey);
        result = co_await std::move(removing);
    }
    switch (result.status) {
    case CredentialStatus::Ok:
        m_secureAvailable = true;
        co_return true;
    case CredentialStatus::NotFound:
        co_return !token.has_value(); // removing what is not there leaves no token: done
    case CredentialStatus::Unavailable:
        // Kept for this run only.
        storeUnavailable(token.has_value());
        co_return true;
    case CredentialStatus::Failed:
        break;
    }
    qCWarning(lcPreferences) << (token ? "The session could not be stored." : "The stored session could not be removed.");
    co_return false;
}

void PreferenceStore::resetForTests()
{
    m_loaded = false;
    m_secureAvailable = true;
    m_warned = false;
    m_told = false;
    m_values.clear();
    m_token.reset();
    m_tokenKey = QStringLiteral("token");
}

} // namespace brivane

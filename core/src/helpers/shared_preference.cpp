/*
 * Reads and writes the entries kept between runs, as coroutines over the one PreferenceStore
 * instance. Each operation first awaits acquire(), then creates an Access object that lives until
 * the coroutine ends, and only after that touches an entry. The token goes through token() and
 * writeToken(), the other entries through value(), setValue() and remove().
 */
#include "helpers/shared_preference.h"

#include "helpers/preference_store.h"

namespace brivane {

namespace {
PreferenceStore &store()
{
    return PreferenceStore::instance();
}

// A missing entry gives the fallback. Text is true only when it spells "true" in any case, so "1"
// or "yes" counts as false here, although QVariant::toBool would call both true.
bool readFlag(const QVariant &value, bool fallback)
{
    if (!value.isValid())
        return fallback;
    // INI-backed stores give the text "true"/"false" back.
    if (value.typeId() == QMetaType::QString)
        return value.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    return value.toBool();
}
} // namespace

QCoro::Task<std::optional<QString>> SharedPreference::getToken()
{
    co_await store().acquire();
    PreferenceStore::Access access;
    co_return store().token();
}

QCoro::Task<bool> SharedPreference::setToken(std::optional<QString> token)
{
    co_await store().acquire();
    // The object sits in the coroutine frame, so it stays alive while writeToken is suspended.
    PreferenceStore::Access access;
    co_return co_await store().writeToken(std::move(token));
}

QCoro::Task<bool> SharedPreference::deleteToken()
{
    co_await store().acquire();
    PreferenceStore::Access access;
    co_return co_await store().writeToken(std::nullopt);
}

QCoro::Task<QString> SharedPreference::getUserId()
{
    co_await store().acquire();
    PreferenceStore::Access access;
    const QVariant v = store().value(userIdKey);
    co_return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

QCoro::Task<bool> SharedPreference::setUserId(std::optional<QString> userId)
{
    co_await store().acquire();
    PreferenceStore::Access access;
    // An empty optional removes the entry, the same effect as deleteUserId.
    if (!userId)
        co_return store().remove(userIdKey);
    co_return store().setValue(userIdKey, *userId);
}

QCoro::Task<bool> SharedPreference::deleteUserId()
{
    co_await store().acquire();
    PreferenceStore::Access access;
    co_return store().remove(userIdKey);
}

QCoro::Task<bool> SharedPreference::getLogedIn()
{
    co_await store().acquire();
    PreferenceStore::Access access;
    co_return readFlag(store().value(loggedInKey), false);
}

QCoro::Task<bool> SharedPreference::setLoggedIn(bool loggedIn)
{
    co_await store().acquire();
    PreferenceStore::Access access;
    co_return store().setValue(loggedInKey, loggedIn);
}

QCoro::Task<bool> SharedPreference::getSeen()
{
    co_await store().acquire();
    PreferenceStore::Access access;
    // The fallback is true and setSeen stores false, so this yields true until setSeen has written
    // its entry.
    co_return readFlag(store().value(seenKey), true);
}

QCoro::Task<bool> SharedPreference::setSeen()
{
    co_await store().acquire();
    PreferenceStore::Access access;
    co_return store().setValue(seenKey, false);
}

QCoro::Task<QString> SharedPreference::getString(QString key)
{
    co_await store().acquire();
    PreferenceStore::Access access;
    const QVariant v = store().value(key);
    co_return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

QCoro::Task<bool> SharedPreference::setString(QString key, QString value)
{
    co_await store().acquire();
    PreferenceStore::Access access;
    co_return store().setValue(key, value);
}

} // namespace brivane

/*
 * Keeps the chosen service address in the preferences and applies it to the Api and the token key.
 * Both coroutines first acquire the store, then switch the Api together with the authority pinned
 * for that address, and set the token key last.
 */
#include "services/service_choice.h"

#include "helpers/logging.h"
#include "helpers/preference_store.h"
#include "services/api.h"
#include "services/service_address.h"
#include "services/service_trust.h"

namespace brivane {

const QString ServiceChoice::preferenceKey = QStringLiteral("service_url");

namespace {
// The kept text goes through parse() again, so it must meet the same rules as typed text. An empty
// URL means that nothing usable was kept.
QUrl kept(const PreferenceStore &store)
{
    const QString text = store.value(ServiceChoice::preferenceKey).toString();
    if (text.isEmpty())
        return {};
    const ServiceAddress address = ServiceAddress::parse(text);
    if (!address.ok()) {
        qCWarning(lcApi).noquote() << "The kept service address is not usable; using the default:" << text;
        return {};
    }
    return address.base;
}
} // namespace

QCoro::Task<void> ServiceChoice::restore()
{
    auto &store = PreferenceStore::instance();
    co_await store.acquire();
    PreferenceStore::Access access;
    const QUrl chosen = kept(store);
    const QUrl base = chosen.isEmpty() ? Api::instance().baseUrl() : chosen;
    Api::instance().useService(base, PinnedAuthorities(PinnedAuthorities::defaultPath()).pinnedFor(base));
    // Without a usable choice the token key is left as it is.
    if (!chosen.isEmpty())
        co_await store.setTokenKey(ServiceAddress::tokenKey(chosen, Api::defaultBaseUrl()));
}

QCoro::Task<bool> ServiceChoice::use(QUrl base)
{
    auto &store = PreferenceStore::instance();
    co_await store.acquire();
    PreferenceStore::Access access;
    // Saved before anything is switched, so a failed write returns false with the Api and the
    // token key unchanged.
    if (!store.setValue(preferenceKey, base.toString(QUrl::FullyEncoded))) {
        qCWarning(lcApi) << "The chosen service could not be kept.";
        co_return false;
    }
    Api::instance().useService(base, PinnedAuthorities(PinnedAuthorities::defaultPath()).pinnedFor(base));
    co_await store.setTokenKey(ServiceAddress::tokenKey(base, Api::defaultBaseUrl()));
    co_return true;
}

QUrl ServiceChoice::current()
{
    return Api::instance().baseUrl();
}

bool ServiceChoice::currentIsThisComputer()
{
    // Asks about the address the Api is using now, not the one in the preferences.
    return ServiceAddress::isThisComputer(current());
}

} // namespace brivane

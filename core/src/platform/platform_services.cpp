/*
 * Holds the process's platform services and answers for those that were not registered. The host
 * calls registerDesktopServices, or single setters, on the one instance(); application code then
 * asks the accessors, which pass their slot to orFallback. An empty slot is filled there with a
 * default implementation and a warning, which is why an accessor can return a plain reference.
 */
#include "platform/platform_services.h"
#include "helpers/logging.h"

#include "platform/desktop_platform.h"


namespace brivane {

PlatformServices &PlatformServices::instance()
{
    static PlatformServices services;
    return services;
}

namespace {
template <typename T, typename Fallback>
T &orFallback(std::shared_ptr<T> &slot, const char *name)
{
    if (!slot) {
        qCWarning(lcPlatform).noquote() << "platform service" << name << "was not registered; using an inert stand-in";
        slot = std::make_shared<Fallback>();
    }
    return *slot;
}

// Preferences kept here last only as long as this object, although callers are told that the write
// succeeded.
class MemoryKeyValueStore final : public KeyValueStore
{
public:
    QVariantMap load() override { return m_map; }
    bool setValue(const QString &k, const QVariant &v) override { m_map.insert(k, v); return true; }
    bool remove(const QString &k) override { m_map.remove(k); return true; }
private:
    QVariantMap m_map;
};

class UnavailableCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<CredentialResult> read(QString) override { co_return CredentialResult{CredentialStatus::Unavailable, {}}; }
    QCoro::Task<CredentialResult> write(QString, QString) override { co_return CredentialResult{CredentialStatus::Unavailable, {}}; }
    QCoro::Task<CredentialResult> remove(QString) override { co_return CredentialResult{CredentialStatus::Unavailable, {}}; }
};

class NoShare final : public ShareSheet
{
public:
    QCoro::Task<void> shareFile(QString, QString, QRect) override { co_return; }
};

class NoMail final : public EmailComposer
{
public:
    QCoro::Task<bool> send(QString, QString, QString) override { co_return false; }
};
} // namespace

KeyValueStore &PlatformServices::keyValueStore() { return orFallback<KeyValueStore, MemoryKeyValueStore>(m_keyValueStore, "key-value preferences"); }
CredentialStore &PlatformServices::credentialStore() { return orFallback<CredentialStore, UnavailableCredentialStore>(m_credentialStore, "credential store"); }
// This fallback and the next three, as well as the in-app review one, are the same classes that
// registerDesktopServices uses, so they do real work.
UrlLauncher &PlatformServices::urlLauncher() { return orFallback<UrlLauncher, DesktopUrlLauncher>(m_urlLauncher, "URL launcher"); }
PackageInfo &PlatformServices::packageInfo() { return orFallback<PackageInfo, BuildPackageInfo>(m_packageInfo, "package information"); }
DeviceInfo &PlatformServices::deviceInfo() { return orFallback<DeviceInfo, HostDeviceInfo>(m_deviceInfo, "device information"); }
PathProvider &PlatformServices::pathProvider() { return orFallback<PathProvider, StandardPathProvider>(m_pathProvider, "path provider"); }
ShareSheet &PlatformServices::shareSheet() { return orFallback<ShareSheet, NoShare>(m_shareSheet, "share sheet"); }
EmailComposer &PlatformServices::emailComposer() { return orFallback<EmailComposer, NoMail>(m_emailComposer, "e-mail composer"); }
InAppReview &PlatformServices::inAppReview() { return orFallback<InAppReview, DesktopInAppReview>(m_inAppReview, "in-app review"); }
WindowManager &PlatformServices::windowManager() { return orFallback<WindowManager, NullWindowManager>(m_windowManager, "window manager"); }

// Replaces whatever was registered before, except a window manager, so a host or test that wants
// another implementation must set it after this call.
void PlatformServices::registerDesktopServices(const QString &organization, const QString &application)
{
    // Same order as the host's registrations: device information first,
    // the window manager last (the host replaces it with its real window).
    setDeviceInfo(std::make_shared<HostDeviceInfo>());
    setInAppReview(std::make_shared<DesktopInAppReview>());
    setPackageInfo(std::make_shared<BuildPackageInfo>());
    setPathProvider(std::make_shared<StandardPathProvider>());
    setShareSheet(std::make_shared<DesktopShareSheet>());
    setKeyValueStore(std::make_shared<SettingsKeyValueStore>(organization, application));
    // The application name doubles as the keychain's service name; changing it makes the entries
    // stored so far unreachable.
    setCredentialStore(std::make_shared<KeychainCredentialStore>(application));
    setUrlLauncher(std::make_shared<DesktopUrlLauncher>());
    setEmailComposer(std::make_shared<MailtoEmailComposer>());
    if (!m_windowManager)
        setWindowManager(std::make_shared<NullWindowManager>());
}

void PlatformServices::clear()
{
    *this = PlatformServices{};
}

} // namespace brivane

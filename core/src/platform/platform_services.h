#pragma once

#include <QCoroTask>
#include <QMap>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// The seam between application logic and the machine it runs on. The host
// program registers one implementation of each service (the real ones for the
// desktop); tests register fakes. Application code reaches them only through
// PlatformServices, never through Qt's platform classes directly.

enum class PlatformKind { Linux, MacOS, Windows, Android, IOS, Other };

[[nodiscard]] inline bool isDesktop(PlatformKind kind)
{
    return kind == PlatformKind::Linux || kind == PlatformKind::MacOS || kind == PlatformKind::Windows;
}

// Plain key-value preferences (not for secrets).
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;
    // Everything stored under the application's prefix, keyed without it.
    [[nodiscard]] virtual QVariantMap load() = 0;
    virtual bool setValue(const QString &key, const QVariant &value) = 0;
    virtual bool remove(const QString &key) = 0;
};

enum class CredentialStatus {
    Ok,          // read found a value / write or delete stored
    NotFound,    // read or delete of an entry that does not exist
    Unavailable, // no credential service reachable (e.g. no D-Bus secret service)
    Failed,      // the service answered with an error
};

struct CredentialResult {
    CredentialStatus status = CredentialStatus::Failed;
    QString value; // for reads with status Ok
};

// The platform's protected store for secrets (Secret Service, Keychain, ...).
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<CredentialResult> read(QString key) = 0;
    virtual QCoro::Task<CredentialResult> write(QString key, QString value) = 0;
    virtual QCoro::Task<CredentialResult> remove(QString key) = 0;
};

class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    [[nodiscard]] virtual bool canLaunch(const QUrl &url) = 0;
    // True when the system took the address (a browser or mail program was
    // started for it); false when nothing will open it.
    [[nodiscard]] virtual bool launch(const QUrl &url) = 0;
};

class PackageInfo
{
public:
    virtual ~PackageInfo() = default;
    [[nodiscard]] virtual QString version() const = 0;
    [[nodiscard]] virtual QString buildNumber() const = 0;
};

class DeviceInfo
{
public:
    virtual ~DeviceInfo() = default;
    [[nodiscard]] virtual PlatformKind platform() const = 0;
    // Named device details (Android / iOS only); empty on the desktop.
    [[nodiscard]] virtual std::optional<QVariantMap> details() const = 0;
};

class PathProvider
{
public:
    virtual ~PathProvider() = default;
    [[nodiscard]] virtual QString temporaryDirectory() const = 0;
    [[nodiscard]] virtual QString applicationDataDirectory() const = 0;
};

class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<void> shareFile(QString path, QString subject, QRect anchor) = 0;
};

class EmailComposer
{
public:
    virtual ~EmailComposer() = default;
    // True when a mail program took the message.
    virtual QCoro::Task<bool> send(QString subject, QString recipient, QString body) = 0;
};

class InAppReview
{
public:
    virtual ~InAppReview() = default;
    [[nodiscard]] virtual bool isAvailable() const = 0;
    virtual void requestReview() = 0;
    virtual void openStoreListing() = 0;
};

class WindowManager
{
public:
    virtual ~WindowManager() = default;
    virtual QCoro::Task<void> ensureInitialized() = 0;
    // Calls `ready` once the window can be shown; returns at once.
    virtual void waitUntilReadyToShow(std::function<QCoro::Task<void>()> ready) = 0;
    virtual QCoro::Task<void> show() = 0;
    virtual QCoro::Task<void> focus() = 0;
    virtual QCoro::Task<void> setHasShadow(bool shadow) = 0;
};

// Process-wide registry of the platform services, filled by the host (or a
// test) before the application logic starts.
class PlatformServices
{
public:
    static PlatformServices &instance();

    void setKeyValueStore(std::shared_ptr<KeyValueStore> s) { m_keyValueStore = std::move(s); }
    void setCredentialStore(std::shared_ptr<CredentialStore> s) { m_credentialStore = std::move(s); }
    void setUrlLauncher(std::shared_ptr<UrlLauncher> s) { m_urlLauncher = std::move(s); }
    void setPackageInfo(std::shared_ptr<PackageInfo> s) { m_packageInfo = std::move(s); }
    void setDeviceInfo(std::shared_ptr<DeviceInfo> s) { m_deviceInfo = std::move(s); }
    void setPathProvider(std::shared_ptr<PathProvider> s) { m_pathProvider = std::move(s); }
    void setShareSheet(std::shared_ptr<ShareSheet> s) { m_shareSheet = std::move(s); }
    void setEmailComposer(std::shared_ptr<EmailComposer> s) { m_emailComposer = std::move(s); }
    void setInAppReview(std::shared_ptr<InAppReview> s) { m_inAppReview = std::move(s); }
    void setWindowManager(std::shared_ptr<WindowManager> s) { m_windowManager = std::move(s); }

    // Accessors never return null: an unregistered service is a programming
    // error, reported loudly once and answered by an inert stand-in.
    [[nodiscard]] KeyValueStore &keyValueStore();
    [[nodiscard]] CredentialStore &credentialStore();
    [[nodiscard]] UrlLauncher &urlLauncher();
    [[nodiscard]] PackageInfo &packageInfo();
    [[nodiscard]] DeviceInfo &deviceInfo();
    [[nodiscard]] PathProvider &pathProvider();
    [[nodiscard]] ShareSheet &shareSheet();
    [[nodiscard]] EmailComposer &emailComposer();
    [[nodiscard]] InAppReview &inAppReview();
    [[nodiscard]] WindowManager &windowManager();

    [[nodiscard]] PlatformKind platform() { return deviceInfo().platform(); }
    [[nodiscard]] bool isDesktop() { return brivane::isDesktop(platform()); }

    // Registers the real desktop implementations of every service.
    void registerDesktopServices(const QString &organization, const QString &application);
    // Drops every registration (tests).
    void clear();

private:
    std::shared_ptr<KeyValueStore> m_keyValueStore;
    std::shared_ptr<CredentialStore> m_credentialStore;
    std::shared_ptr<UrlLauncher> m_urlLauncher;
    std::shared_ptr<PackageInfo> m_packageInfo;
    std::shared_ptr<DeviceInfo> m_deviceInfo;
    std::shared_ptr<PathProvider> m_pathProvider;
    std::shared_ptr<ShareSheet> m_shareSheet;
    std::shared_ptr<EmailComposer> m_emailComposer;
    std::shared_ptr<InAppReview> m_inAppReview;
    std::shared_ptr<WindowManager> m_windowManager;
};

} // namespace brivane

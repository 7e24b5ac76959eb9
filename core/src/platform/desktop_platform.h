#pragma once

#include "platform/platform_services.h"

#include <QSettings>

#include <functional>

namespace brivane {

// QSettings under the application's organisation/name; QSettings adds its own
// file location, which is the "prefix" of the persisted keys.
class SettingsKeyValueStore final : public KeyValueStore
{
public:
    SettingsKeyValueStore(const QString &organization, const QString &application);
    QVariantMap load() override;
    bool setValue(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;

private:
    QSettings m_settings;
};

// Secrets in the desktop's credential service through QtKeychain (Secret
// Service on Linux, Keychain on macOS, Credential Manager on Windows). The
// insecure plain-file fallback of QtKeychain stays off.
//
// A job is waited for as long as it takes: the first write to a new keyring
// opens the desktop's "choose a password" prompt, and its user may take any
// time to answer. Only a store that is not there at all is reported as
// Unavailable, and that is known at once: on Linux the secret service must
// own (or be able to start for) its name on the session bus.
class KeychainCredentialStore final : public CredentialStore
{
public:
    // `serviceProbe` says whether a credential service can answer; the
    // default asks the session bus on Linux and trusts the system elsewhere.
    explicit KeychainCredentialStore(QString service, std::function<bool()> serviceProbe = {});
    [[nodiscard]] static bool secretServiceReachable();
    QCoro::Task<CredentialResult> read(QString key) override;
    QCoro::Task<CredentialResult> write(QString key, QString value) override;
    QCoro::Task<CredentialResult> remove(QString key) override;

private:
    QCoro::Task<CredentialResult> unavailable() const;

    QString m_service;
    std::function<bool()> m_probe;
};

class DesktopUrlLauncher final : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &url) override;
    bool launch(const QUrl &url) override;
};

class BuildPackageInfo final : public PackageInfo
{
public:
    QString version() const override;
    QString buildNumber() const override;
};

class HostDeviceInfo final : public DeviceInfo
{
public:
    PlatformKind platform() const override;
    std::optional<QVariantMap> details() const override { return std::nullopt; }
};

class StandardPathProvider final : public PathProvider
{
public:
    QString temporaryDirectory() const override;
    QString applicationDataDirectory() const override;
};

// On the desktop, "sharing" a file shows it in the file manager.
class DesktopShareSheet final : public ShareSheet
{
public:
    QCoro::Task<void> shareFile(QString path, QString subject, QRect anchor) override;
};

// On the desktop the mail program is reached through a mailto address.
class MailtoEmailComposer final : public EmailComposer
{
public:
    QCoro::Task<bool> send(QString subject, QString recipient, QString body) override;
};

// Desktop builds are not distributed through a store with a rating prompt;
// the rating tile falls back to the project page.
class DesktopInAppReview final : public InAppReview
{
public:
    bool isAvailable() const override { return false; }
    void requestReview() override {}
    void openStoreListing() override;
};

// Used until the host registers the real window manager (and in logic tests).
class NullWindowManager final : public WindowManager
{
public:
    QCoro::Task<void> ensureInitialized() override { co_return; }
    void waitUntilReadyToShow(std::function<QCoro::Task<void>()> ready) override;
    QCoro::Task<void> show() override { co_return; }
    QCoro::Task<void> focus() override { co_return; }
    QCoro::Task<void> setHasShadow(bool) override { co_return; }
};

} // namespace brivane

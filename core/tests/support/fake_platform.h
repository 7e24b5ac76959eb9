#pragma once

#include "platform/platform_services.h"

#include <QCoroTimer>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace brivane::testing {

// In-memory preferences that survive "restarts" (a new PreferenceStore load)
// because the test keeps the same instance.
class FakeKeyValueStore final : public KeyValueStore
{
public:
    QVariantMap load() override
    {
        ++loads;
        return map;
    }
    bool setValue(const QString &k, const QVariant &v) override
    {
        map.insert(k, v);
        log.append(QStringLiteral("set ") + k);
        return true;
    }
    bool remove(const QString &k) override
    {
        map.remove(k);
        log.append(QStringLiteral("remove ") + k);
        return true;
    }
    QVariantMap map;
    QStringList log;
    int loads = 0;
};

// A credential store whose operations take `delayMs` on the event loop, to
// show that callers keep their order even when the platform is slow.
class FakeCredentialStore final : public CredentialStore
{
public:
    QCoro::Task<CredentialResult> read(QString key) override
    {
        co_await pause();
        if (!available)
            co_return CredentialResult{CredentialStatus::Unavailable, {}};
        if (!secrets.contains(key))
            co_return CredentialResult{CredentialStatus::NotFound, {}};
        co_return CredentialResult{CredentialStatus::Ok, secrets.value(key)};
    }
    QCoro::Task<CredentialResult> write(QString key, QString value) override
    {
        co_await pause();
        if (!available)
            co_return CredentialResult{CredentialStatus::Unavailable, {}};
        secrets.insert(key, value);
        log.append(QStringLiteral("write ") + key);
        co_return CredentialResult{CredentialStatus::Ok, {}};
    }
    QCoro::Task<CredentialResult> remove(QString key) override
    {
        co_await pause();
        if (!available)
            co_return CredentialResult{CredentialStatus::Unavailable, {}};
        log.append(QStringLiteral("remove ") + key);
        if (secrets.remove(key) == 0)
            co_return CredentialResult{CredentialStatus::NotFound, {}};
        co_return CredentialResult{CredentialStatus::Ok, {}};
    }

    QMap<QString, QString> secrets;
    QStringList log;
    bool available = true;
    int delayMs = 0;
    // While set, every operation waits until the test calls answer(): a
    // keyring whose prompt the user answers whenever they do.
    bool held = false;
    int waiting = 0;
    void answer()
    {
        held = false;
        m_gate.setSingleShot(true);
        m_gate.start(0);
    }

private:
    QTimer m_gate; // fires once when released; started only by answer()

    QCoro::Task<void> pause()
    {
        if (held) {
            // A timer that would run for a day holds the operation; answer()
            // makes it fire now.
            m_gate.setSingleShot(true);
            if (!m_gate.isActive())
                m_gate.start(std::chrono::hours(24));
            ++waiting;
            co_await m_gate;
            --waiting;
        }
        if (delayMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delayMs);
            co_await timer;
        }
    }
};

class FakeUrlLauncher final : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &url) override { return launchable && url.isValid(); }
    bool launch(const QUrl &url) override
    {
        launched.append(url);
        return accepts;
    }
    QList<QUrl> launched;
    bool launchable = true;
    // What the system answers: false as on a machine without a browser or
    // mail program (the address was handed over and nothing took it).
    bool accepts = true;
};

class FakePackageInfo final : public PackageInfo
{
public:
    QString version() const override { return QStringLiteral("1.0.0"); }
    QString buildNumber() const override { return build; }
    QString build = QStringLiteral("42");
};

class FakeDeviceInfo final : public DeviceInfo
{
public:
    PlatformKind platform() const override { return kind; }
    std::optional<QVariantMap> details() const override { return deviceDetails; }
    PlatformKind kind = PlatformKind::Linux;
    std::optional<QVariantMap> deviceDetails;
};

class FakePathProvider final : public PathProvider
{
public:
    QString temporaryDirectory() const override { return tempDir; }
    QString applicationDataDirectory() const override { return tempDir; }
    QString tempDir;
};

class FakeShareSheet final : public ShareSheet
{
public:
    QCoro::Task<void> shareFile(QString path, QString subject, QRect) override
    {
        shared.append(path);
        subjects.append(subject);
        co_return;
    }
    QStringList shared;
    QStringList subjects;
};

class FakeEmailComposer final : public EmailComposer
{
public:
    QCoro::Task<bool> send(QString subject, QString recipient, QString body) override
    {
        mails.append({subject, recipient, body});
        co_return accepts;
    }
    QList<QStringList> mails;
    bool accepts = true;
};

// Every fake, registered in PlatformServices for the lifetime of the object.
struct FakePlatform {
    std::shared_ptr<FakeKeyValueStore> preferences = std::make_shared<FakeKeyValueStore>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<FakeUrlLauncher> urls = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakePackageInfo> package = std::make_shared<FakePackageInfo>();
    std::shared_ptr<FakeDeviceInfo> device = std::make_shared<FakeDeviceInfo>();
    std::shared_ptr<FakePathProvider> paths = std::make_shared<FakePathProvider>();
    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    std::shared_ptr<FakeEmailComposer> mail = std::make_shared<FakeEmailComposer>();

    void install()
    {
        auto &p = PlatformServices::instance();
        p.clear();
        p.setKeyValueStore(preferences);
        p.setCredentialStore(credentials);
        p.setUrlLauncher(urls);
        p.setPackageInfo(package);
        p.setDeviceInfo(device);
        p.setPathProvider(paths);
        p.setShareSheet(share);
        p.setEmailComposer(mail);
    }
};

} // namespace brivane::testing

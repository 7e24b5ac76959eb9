#include "platform/desktop_platform.h"

#include "brivane_build_config.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUrlQuery>
#include <qt6keychain/keychain.h>

namespace brivane {

SettingsKeyValueStore::SettingsKeyValueStore(const QString &organization, const QString &application)
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, organization, application)
{
}

QVariantMap SettingsKeyValueStore::load()
{
    QVariantMap map;
    const auto keys = m_settings.allKeys();
    for (const auto &key : keys)
        map.insert(key, m_settings.value(key));
    return map;
}

bool SettingsKeyValueStore::setValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

bool SettingsKeyValueStore::remove(const QString &key)
{
    m_settings.remove(key);
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

namespace {

CredentialStatus statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return CredentialStatus::Ok;
    case QKeychain::EntryNotFound:
        return CredentialStatus::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError: // no D-Bus session / no secret service
        return CredentialStatus::Unavailable;
    default:
        return CredentialStatus::Failed;
    }
}

template <typename Job>
QCoro::Task<CredentialResult> runJob(Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    std::unique_ptr<Job> owner(job);
    job->start();
    // A locked keyring may wait for an unlock prompt that nobody answers on a
    // headless machine; give up after a while and treat the store as absent.
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, std::chrono::seconds(10));
    if (!finished) {
        job->setAutoDelete(true); // it deletes itself whenever it does finish
        owner.release();
        co_return CredentialResult{CredentialStatus::Unavailable, {}};
    }
    CredentialResult result;
    result.status = statusOf(job->error());
    if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
        if (result.status == CredentialStatus::Ok)
            result.value = job->textData();
    }
    co_return result;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<CredentialResult> KeychainCredentialStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    co_return co_await runJob(job);
}

QCoro::Task<CredentialResult> KeychainCredentialStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    co_return co_await runJob(job);
}

QCoro::Task<CredentialResult> KeychainCredentialStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_return co_await runJob(job);
}

bool DesktopUrlLauncher::canLaunch(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("file")};
    return schemes.contains(url.scheme().toLower());
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString BuildPackageInfo::version() const
{
    return QStringLiteral(BRIVANE_VERSION);
}

QString BuildPackageInfo::buildNumber() const
{
    return QStringLiteral(BRIVANE_BUILD_NUMBER);
}

PlatformKind HostDeviceInfo::platform() const
{
    const QString os = QSysInfo::productType();
#if defined(Q_OS_MACOS)
    return PlatformKind::MacOS;
#elif defined(Q_OS_WIN)
    return PlatformKind::Windows;
#elif defined(Q_OS_ANDROID)
    return PlatformKind::Android;
#elif defined(Q_OS_IOS)
    return PlatformKind::IOS;
#elif defined(Q_OS_LINUX) || defined(Q_OS_UNIX)
    Q_UNUSED(os);
    return PlatformKind::Linux;
#else
    Q_UNUSED(os);
    return PlatformKind::Other;
#endif
}

QString StandardPathProvider::temporaryDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString StandardPathProvider::applicationDataDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<void> DesktopShareSheet::shareFile(QString path, QString subject, QRect anchor)
{
    Q_UNUSED(subject);
    Q_UNUSED(anchor);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    co_return;
}

QCoro::Task<void> MailtoEmailComposer::send(QString subject, QString recipient, QString body)
{
    QUrl url(QStringLiteral("mailto:") + recipient);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("body"), body);
    url.setQuery(query);
    QDesktopServices::openUrl(url);
    co_return;
}

void DesktopInAppReview::openStoreListing()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral(BRIVANE_STORE_PAGE_URL)));
}

void NullWindowManager::waitUntilReadyToShow(std::function<QCoro::Task<void>()> ready)
{
    QTimer::singleShot(0, [ready = std::move(ready)]() { ready(); });
}

} // namespace brivane

/*
 * Implements the platform services for a desktop machine on top of Qt and QtKeychain. Several
 * classes only forward to QDesktopServices, QStandardPaths or build macros. The credential store
 * does more: read, write and remove ask m_probe first, answer Unavailable if it says no, and
 * otherwise build a QtKeychain job for runJob, which waits for it and maps its error to a
 * CredentialStatus. Preprocessor branches choose the PlatformKind and how the default probe looks
 * for a service, so both are fixed at build time.
 */
#include "platform/desktop_platform.h"

#include "brivane_build_config.h"
#include "helpers/logging.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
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
    // Settings inside a group come back under their full path, such as "window/width", which is
    // the form setValue and remove accept as well.
    const auto keys = m_settings.allKeys();
    for (const auto &key : keys)
        map.insert(key, m_settings.value(key));
    return map;
}

bool SettingsKeyValueStore::setValue(const QString &key, const QVariant &value)
{
    // QSettings::setValue only changes memory and reports nothing; sync() forces the write, so
    // that status() can tell the caller whether it reached the storage.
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

// Separates a missing service from one that refused: the errors named here are decided explicitly,
// and the remaining ones, such as a denied access, become Failed.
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
    // QtKeychain jobs delete themselves after finishing by default. Here error() and textData()
    // are read after the wait, so the job must survive it, and the unique_ptr in the coroutine
    // frame deletes it instead.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    const std::unique_ptr<Job> owner(job);
    job->start();
    // No time limit: a keyring that prompts its user answers when the user
    // does (see the class comment).
    co_await qCoro(job, &QKeychain::Job::finished);
    CredentialResult result;
    result.status = statusOf(job->error());
    if (result.status != CredentialStatus::Ok && result.status != CredentialStatus::NotFound)
        qCWarning(lcPreferences).noquote() << "credential store:" << job->errorString();
    // Only the read job has textData() to fetch, so this branch must be discarded at compile time
    // for the write and delete jobs; their result keeps an empty value.
    if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>) {
        if (result.status == CredentialStatus::Ok)
            result.value = job->textData();
    }
    co_return result;
}

} // namespace

// An empty serviceProbe is replaced by the built-in check, so m_probe can be called without
// testing it; calling an empty std::function would throw.
KeychainCredentialStore::KeychainCredentialStore(QString service, std::function<bool()> serviceProbe)
    : m_service(std::move(service))
    , m_probe(serviceProbe ? std::move(serviceProbe) : std::function<bool()>(&KeychainCredentialStore::secretServiceReachable))
{
}

bool KeychainCredentialStore::secretServiceReachable()
{
#if defined(Q_OS_LINUX) || (defined(Q_OS_UNIX) && !defined(Q_OS_MACOS))
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *names = bus.interface();
    if (!names)
        return false;
    static const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
    if (names->isServiceRegistered(kSecrets).value())
        return true;
    // Not running yet, but the bus can start it for us (gnome-keyring,
    // KWallet's bridge).
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kSecrets);
#else
    return true; // Keychain and Credential Manager are part of the system
#endif
}

QCoro::Task<CredentialResult> KeychainCredentialStore::unavailable() const
{
    co_return CredentialResult{CredentialStatus::Unavailable, {}};
}

QCoro::Task<CredentialResult> KeychainCredentialStore::read(QString key)
{
    // Asked again for each operation, so a service that appears later is found without rebuilding
    // the store.
    if (!m_probe())
        co_return co_await unavailable();
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    co_return co_await runJob(job);
}

QCoro::Task<CredentialResult> KeychainCredentialStore::write(QString key, QString value)
{
    if (!m_probe())
        co_return co_await unavailable();
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    co_return co_await runJob(job);
}

QCoro::Task<CredentialResult> KeychainCredentialStore::remove(QString key)
{
    if (!m_probe())
        co_return co_await unavailable();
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

// The order of the branches matters: Qt also defines Q_OS_UNIX on macOS and Q_OS_LINUX on Android,
// so the broad Linux and Unix test has to follow them. Other Unix systems report Linux.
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
    // Opens the folder that holds the file, not the file itself: "/tmp/out/log.csv" opens
    // "/tmp/out".
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    co_return;
}

QCoro::Task<bool> MailtoEmailComposer::send(QString subject, QString recipient, QString body)
{
    QUrl url(QStringLiteral("mailto:") + recipient);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("body"), body);
    url.setQuery(query);
    co_return QDesktopServices::openUrl(url);
}

void DesktopInAppReview::openStoreListing()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral(BRIVANE_STORE_PAGE_URL)));
}

void NullWindowManager::waitUntilReadyToShow(std::function<QCoro::Task<void>()> ready)
{
    // The zero timer defers ready to a later turn of the event loop, so this call returns first,
    // as the interface promises; without a running loop ready is not called.
    QTimer::singleShot(0, [ready = std::move(ready)]() { ready(); });
}

} // namespace brivane

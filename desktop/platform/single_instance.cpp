#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcInstance, "brivane.instance")

namespace brivane {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kAnswerMs = 2000;
// How long a start waits for one that holds the place but does not listen
// yet (it shows its window first): well above a slow start's first frame.
constexpr int kStartingMs = 10000;
} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
    // Only this user may connect.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QStringLiteral("/brivane.instance");
#ifdef Q_OS_UNIX
    return QStringLiteral("brivane-instance-%1").arg(::getuid());
#else
    return QStringLiteral("brivane-instance-") + qEnvironmentVariable("USERNAME");
#endif
}

bool SingleInstance::askRunningOne()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kAnswerMs);
    socket.disconnectFromServer();
    qCInfo(lcInstance) << "Brivane is already running; it was asked to show its window";
    return true;
}

bool SingleInstance::claim()
{
    if (!reserve())
        return false;
    listen();
    return true;
}

bool SingleInstance::reserve()
{
    if (askRunningOne())
        return false;
    // Nobody answered. The place is a lock file beside the socket, taken
    // before the window opens: a start between this one's check and its
    // listening finds it held. The lock file names its process, so one left
    // by a program that crashed is taken over.
    const QFileInfo socket(m_name);
    const QString lockPath = socket.isAbsolute() ? m_name + QStringLiteral(".lock")
                                                 : QDir::temp().filePath(m_name + QStringLiteral(".lock"));
    m_place = std::make_unique<QLockFile>(lockPath);
    m_place->setStaleLockTime(0);
    if (m_place->tryLock(0))
        return true;
    if (m_place->error() == QLockFile::LockFailedError) {
        // Another start holds it and shows its window before it listens:
        // it is asked until it answers, or this one takes the place when
        // that one ended first.
        QDeadlineTimer deadline(kStartingMs);
        while (!deadline.hasExpired()) {
            if (askRunningOne())
                return false;
            if (m_place->tryLock(0))
                return true;
            QThread::msleep(20);
        }
    }
    // The lock file cannot be made, or its holder never listened: better one
    // program too many than none.
    qCWarning(lcInstance) << "cannot keep the place of the running program:" << lockPath;
    m_place.reset();
    return true;
}

void SingleInstance::listen()
{
    if (m_server.isListening())
        return;
    // A socket left by a program that crashed is removed.
    QLocalServer::removeServer(m_name);
    if (!m_server.listen(m_name))
        qCWarning(lcInstance) << "cannot listen for later starts:" << m_server.errorString();
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // The later start writes one line and hangs up at once: what it
        // wrote may only be read when the hang-up is seen.
        auto drain = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kActivate)
                    Q_EMIT activationRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, drain);
        connect(socket, &QLocalSocket::disconnected, this, [socket, drain] {
            drain();
            socket->deleteLater();
        });
        drain();
    }
}

} // namespace brivane

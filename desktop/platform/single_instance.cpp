#include "platform/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcInstance, "brivane.instance")

namespace brivane {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kAnswerMs = 2000;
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
    if (askRunningOne())
        return false;
    // Nobody answered: a socket left by a program that crashed is removed.
    QLocalServer::removeServer(m_name);
    if (m_server.listen(m_name))
        return true;
    // Another start won the race a moment ago: that one runs.
    if (askRunningOne())
        return false;
    qCWarning(lcInstance) << "cannot listen for later starts:" << m_server.errorString();
    return true; // better one program without the guard than none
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

#pragma once

// One client process of the soak test and the line it reaches the service
// through: started on its store, asked one command at a time, killed with
// SIGKILL whenever the test likes and started again on the same store.

#include "service_relay.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane::soak {

class ClientProcess
{
public:
    ClientProcess(QString name, QString storeFolder, quint16 servicePort)
        : name(std::move(name))
        , m_storeFolder(std::move(storeFolder))
        , relay(servicePort)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~ClientProcess() { kill(); }

    // Starts the client on its store and hands it the session.
    bool start(const QUrl &service, const QString &authority, const QByteArray &token)
    {
        QUrl viaRelay = service;
        viaRelay.setPort(relay.port());
        if (m_process.isOpen())
            m_process.readAll(); // what a killed one left unread
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/soak_client"));
        m_process.setArguments({m_storeFolder, viaRelay.toString(), authority});
        m_process.start();
        if (!m_process.waitForStarted(20000)) {
            qWarning().noquote() << name << "did not start:" << m_process.errorString();
            return false;
        }
        m_process.write(token + '\n');
        const std::optional<QJsonObject> answer = wait();
        if (answer && answer->value(QStringLiteral("ok")).toBool())
            return true;
        qWarning().noquote() << name << "did not take the session; exit code" << m_process.exitCode();
        return false;
    }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(20000);
    }
    // Ends the client the ordinary way (its input closes) and says whether
    // it ended well: under the sanitizers, that is where leaks are told.
    bool finish()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    [[nodiscard]] bool running() const { return m_process.state() == QProcess::Running; }
    // SIGKILL now, from wherever the test is (a relay's callback): reaped by kill().
    void killNow() { m_process.kill(); }

    void send(const QJsonObject &command)
    {
        m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    }

    // The answer to the command sent last; none when the process ended first.
    std::optional<QJsonObject> wait(std::chrono::milliseconds timeout = std::chrono::minutes(2))
    {
        // Woken by the process's output or its end, not by polling: a run
        // asks some ten thousand of these.
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        deadline.start(timeout);
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && deadline.isActive())
            loop.exec();
        if (!m_process.canReadLine())
            return std::nullopt;
        return QJsonDocument::fromJson(m_process.readLine()).object();
    }

    std::optional<QJsonObject> call(const QJsonObject &command)
    {
        send(command);
        return wait();
    }

    const QString name;

private:
    QString m_storeFolder;
    QProcess m_process;

public:
    testing::ServiceRelay relay;
};

} // namespace brivane::soak

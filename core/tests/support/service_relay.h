#pragma once

// Relays TCP to a local service unchanged, TLS and all, so a test can do to
// the line what a real network does: with `hold` set, what the service
// answers is kept back until `letGo()`; with `eatAnswers` set, the answer is
// swallowed and both sides are cut, as a line that drops after the request
// went out (the service has committed, the client never hears it); cut(),
// no line at all until restore(). A service that is down (or killed while a
// request is on the line) shows as a line that drops, never as one that
// hangs.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <utility>

namespace brivane::testing {

class ServiceRelay : public QObject
{
public:
    explicit ServiceRelay(quint16 target)
        : m_target(target)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = m_server.nextPendingConnection()) {
                if (m_cut) {
                    in->abort();
                    in->deleteLater();
                    continue;
                }
                m_lines.removeIf([](const QPointer<QTcpSocket> &line) { return !line; });
                m_lines.append(in);
                auto *out = new QTcpSocket(in);
                out->connectToHost(QHostAddress::LocalHost, m_target);
                // Relayed pieces go on at once: with Nagle's algorithm each
                // request would wait for the delayed acknowledgement.
                in->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                connect(out, &QTcpSocket::connected, out,
                        [out] { out->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
                connect(in, &QTcpSocket::readyRead, out, [this, in, out] {
                    out->write(in->readAll());
                    if (onRequestBytes)
                        onRequestBytes();
                });
                connect(out, &QTcpSocket::readyRead, in, [this, in, out] {
                    const QByteArray answer = out->readAll();
                    if (eatAnswers) {
                        ++eaten;
                        in->abort();
                        out->abort();
                    } else if (hold) {
                        m_held.append({in, answer});
                    } else {
                        in->write(answer);
                        if (onAnswerBytes)
                            onAnswerBytes();
                    }
                });
                connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
                connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
                // Nobody listening (the service is down): the client's line drops.
                connect(out, &QTcpSocket::errorOccurred, in, [in](QAbstractSocket::SocketError error) {
                    if (error != QAbstractSocket::RemoteHostClosedError)
                        in->abort();
                });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] qsizetype heldAnswers() const { return m_held.size(); }

    // Sends what was held, in the order it came, and holds no more.
    void letGo()
    {
        hold = false;
        for (auto &[to, bytes] : m_held) {
            if (to)
                to->write(bytes);
        }
        m_held.clear();
    }

    // Drops every line now and takes none until restore().
    void cut()
    {
        m_cut = true;
        for (const QPointer<QTcpSocket> &line : std::as_const(m_lines)) {
            if (line)
                line->abort();
        }
        m_lines.clear();
    }
    // True once lines are taken again (the relay's port never changes).
    bool restore()
    {
        m_cut = false;
        return true;
    }
    [[nodiscard]] bool isCut() const { return m_cut; }

    bool hold = false;
    bool eatAnswers = false;
    int eaten = 0;
    // Called each time bytes of the client go on to the service: the place
    // to do something at a chosen moment of a request (kill a process).
    std::function<void()> onRequestBytes;
    // The same for the service's answers on their way to the client.
    std::function<void()> onAnswerBytes;

private:
    QTcpServer m_server;
    quint16 m_target;
    bool m_cut = false;
    QList<QPointer<QTcpSocket>> m_lines;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

} // namespace brivane::testing

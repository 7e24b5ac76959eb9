#pragma once

// Relays TCP to a local service unchanged, TLS and all, so a test can do to
// the line what a real network does: with `hold` set, what the service
// answers is kept back until `letGo()`; with `eatAnswers` set, the answer is
// swallowed and both sides are cut, as a line that drops after the request
// went out (the service has committed, the client never hears it); cut()
// drops every connection and refuses new ones until restore(), as a
// network that is gone.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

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
                m_open.append(in);
                auto *out = new QTcpSocket(in);
                out->connectToHost(QHostAddress::LocalHost, m_target);
                // Relayed pieces go on at once: with Nagle's algorithm each
                // request would wait for the delayed acknowledgement.
                in->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                connect(out, &QTcpSocket::connected, out,
                        [out] { out->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
                connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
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
                    }
                });
                connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
                connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

    // Nothing gets through: open connections are dropped, new ones refused
    // (the port stays the client's address for restore()).
    void cut()
    {
        m_port = m_server.serverPort();
        m_server.close();
        for (const QPointer<QTcpSocket> &in : std::as_const(m_open)) {
            if (in)
                in->abort();
        }
        m_open.clear();
        m_held.clear();
    }
    bool restore() { return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port); }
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

    bool hold = false;
    bool eatAnswers = false;
    int eaten = 0;

private:
    QTcpServer m_server;
    quint16 m_target;
    quint16 m_port = 0;
    QList<QPointer<QTcpSocket>> m_open;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

} // namespace brivane::testing

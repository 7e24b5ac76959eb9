/*
 * Listens for plain HTTP on a free loopback port and gives every complete request the same canned
 * reply. Bytes gather in a buffer owned by the connection until the header and the announced body
 * are in. Then the request is recorded, the reply written, the close begun and the signal emitted,
 * in that order. The reply reads the public status and body at that moment, so a test can change
 * them between requests. It all runs from socket signals, so the event loop must turn.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace brivane::testing {

// A tiny plain-HTTP/1.1 server on loopback for the few clients that are not
// the REST client (analytics ingestion, file downloads on mobile). Answers
// every request with `status` and `body` and records what it received.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    LocalHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
        // Port 0 lets the system pick a free port; port() reports the one chosen.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    int status = 200;
    QByteArray body = "1";
    QList<Request> requests;

Q_SIGNALS:
    void received();

private:
    void accept()
    {
        while (auto *socket = m_server.nextPendingConnection()) {
            auto *buffer = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const int headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QByteArray head = buffer->left(headerEnd);
                qsizetype length = 0;
                for (const QByteArray &line : head.split('\n')) {
                    // The 15 skipped below is the length of "content-length:"; trimming also drops
                    // the '\r' that splitting at '\n' leaves.
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                // With the header ending at 40 and a length of 5, nothing is answered before 49
                // bytes are in.
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
                requests.append({requestLine.value(0), requestLine.value(1), buffer->mid(headerEnd + 4, length)});
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                socket->write(reply);
                // Closes only after the pending reply bytes are written.
                socket->disconnectFromHost();
                Q_EMIT received();
            });
            connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
        }
    }

    QTcpServer m_server;
};

} // namespace brivane::testing

#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSslSocket;

namespace brivane::testing {

// One request as it arrived: method, path, every header in the order sent,
// and the body.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // the full request target, e.g. "/api/projects/"
    QByteArray path;   // the target below the peer's "/api", e.g. "/projects/"
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of the first header with that name (any case); null when absent.
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] bool hasHeader(const QByteArray &name) const { return !header(name).isNull(); }
    [[nodiscard]] QList<QByteArray> headerNames() const;
    [[nodiscard]] QJsonObject jsonBody() const;
};

struct ScriptedResponse {
    int status = 200;
    QByteArray body;
    // Empty: no Content-Type header at all.
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
};

// A small HTTPS/1.1 server on 127.0.0.1 for client tests. It presents a
// certificate for "localhost" signed by a CA made only for the tests (see
// certs/), records every request and answers from a script:
//
//     TestHttpsPeer peer;
//     peer.expect("GET", "/projects/").respond(200, QJsonObject{{"data", QJsonArray{}}});
//     ... run the client against peer.baseUrl() ...
//     QCOMPARE(peer.requests().size(), 1);
//
// Expectations are matched by method and path in the order they were added;
// each answers once unless times() says otherwise. Requests that no
// expectation matches go to the handler when one is set, else they are
// answered 500 and listed in unexpected().
class TestHttpsPeer : public QObject
{
    Q_OBJECT
public:
    class Expectation
    {
    public:
        Expectation &respond(int status, QByteArray body,
                             QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8"));
        Expectation &respond(int status, const QJsonObject &body);
        Expectation &respond(int status, const QJsonArray &body);
        // How many requests this expectation answers; -1: every one.
        Expectation &times(int count);

    private:
        friend class TestHttpsPeer;
        QByteArray m_method;
        QByteArray m_path;
        ScriptedResponse m_response;
        int m_remaining = 1;
    };

    using Handler = std::function<std::optional<ScriptedResponse>(const RecordedRequest &)>;

    explicit TestHttpsPeer(QObject *parent = nullptr);
    // Presents `certificate` from certs/: "<name>.pem" (a chain when it has
    // several) with the key "<name without -chain>.key".
    explicit TestHttpsPeer(const QString &certificate, QObject *parent = nullptr);
    ~TestHttpsPeer() override;

    // https://localhost:<port>/api
    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] quint16 port() const;
    // The PEM file of the test CA that signed the peer's certificate.
    [[nodiscard]] static QString caCertificatePath();

    Expectation &expect(const QByteArray &method, const QByteArray &path);
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    [[nodiscard]] const QList<RecordedRequest> &requests() const { return m_requests; }
    [[nodiscard]] const QList<RecordedRequest> &unexpected() const { return m_unexpected; }
    // Waits (running the event loop) until `count` requests have arrived.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Forgets recorded requests and pending expectations.
    void clear();

Q_SIGNALS:
    void requestReceived();

private:
    void onConnection();
    void onReadyRead(QSslSocket *socket);
    void answer(QSslSocket *socket, const RecordedRequest &request);

    QSslServer m_server;
    std::vector<std::unique_ptr<Expectation>> m_expectations;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    QList<RecordedRequest> m_unexpected;
    QHash<QSslSocket *, QByteArray> m_buffers;
};

} // namespace brivane::testing

/*
 * Serves scripted answers over TLS on loopback. A new socket gets an entry in the buffer map, and
 * each arrival of bytes is appended there and cut into complete requests. A complete request is
 * first recorded, then answered from the first usable expectation, else from the handler, else
 * with a 500, and only then announced by signal. Sockets stay open between requests, so the
 * buffers carry partial input from one read to the next. Fixture or listen failures abort the test
 * program at once.
 */
#include "test_https_peer.h"
#include "test_paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTest>

namespace brivane::testing {

namespace {
const QByteArray kApiPrefix = QByteArrayLiteral("/api");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Aborting here names the missing file; an empty result would surface later as an obscure TLS
    // failure.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("test peer: cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        // A header sent without a value must come back empty but not null, because hasHeader()
        // takes null to mean absent.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QByteArray("", 0) : value;
    }
    return {};
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &header : headers)
        names.append(header.first);
    return names;
}

QJsonObject RecordedRequest::jsonBody() const
{
    // A body that is not a JSON object gives an empty object, so a test cannot tell the two apart
    // here.
    return QJsonDocument::fromJson(body).object();
}

TestHttpsPeer::Expectation &TestHttpsPeer::Expectation::respond(int status, QByteArray body, QByteArray contentType)
{
    m_response = ScriptedResponse{status, std::move(body), std::move(contentType)};
    return *this;
}

TestHttpsPeer::Expectation &TestHttpsPeer::Expectation::respond(int status, const QJsonObject &body)
{
    return respond(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

TestHttpsPeer::Expectation &TestHttpsPeer::Expectation::respond(int status, const QJsonArray &body)
{
    return respond(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

TestHttpsPeer::Expectation &TestHttpsPeer::Expectation::times(int count)
{
    // Zero switches the expectation off; a negative count is never used up and hides later
    // expectations for the same method and path.
    m_remaining = count;
    return *this;
}

QString TestHttpsPeer::caCertificatePath()
{
    return QString::fromUtf8(testpaths::certDir()) + QStringLiteral("/ca.pem");
}

TestHttpsPeer::TestHttpsPeer(QObject *parent)
    : TestHttpsPeer(QStringLiteral("localhost"), parent)
{
}

TestHttpsPeer::TestHttpsPeer(const QString &certificate, QObject *parent)
    : QObject(parent)
{
    const QString dir = QString::fromUtf8(testpaths::certDir()) + QLatin1Char('/');
    QString keyName = certificate;
    // Both "localhost" and "localhost-chain" therefore use localhost.key.
    keyName.remove(QStringLiteral("-chain"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(QSslCertificate::fromData(readFile(dir + certificate + QStringLiteral(".pem")), QSsl::Pem));
    // The key is parsed as an elliptic-curve key, so a certificate with an RSA key would not load
    // here.
    tls.setPrivateKey(QSslKey(readFile(dir + keyName + QStringLiteral(".key")), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    // Speak HTTP/1.1 only, so the client never tries HTTP/2 with us.
    tls.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    m_server.setSslConfiguration(tls);
    // The socket is queued only once its TLS handshake is done, so onConnection() can take it
    // straight away.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpsPeer::onConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("test peer: cannot listen: %s", qPrintable(m_server.errorString()));
}

TestHttpsPeer::~TestHttpsPeer()
{
    m_server.close();
    for (auto it = m_buffers.keyBegin(); it != m_buffers.keyEnd(); ++it) {
        QSslSocket *socket = *it;
        // Cut the link before abort(): the disconnected handler removes the socket from m_buffers,
        // which would change the hash while this loop walks it.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QUrl TestHttpsPeer::baseUrl() const
{
    return QUrl(QStringLiteral("https://localhost:%1/api").arg(port()));
}

quint16 TestHttpsPeer::port() const
{
    return m_server.serverPort();
}

TestHttpsPeer::Expectation &TestHttpsPeer::expect(const QByteArray &method, const QByteArray &path)
{
    // Held by pointer so that the reference returned here survives growth of the vector; clear()
    // ends its life.
    auto expectation = std::make_unique<Expectation>();
    expectation->m_method = method;
    expectation->m_path = path;
    m_expectations.push_back(std::move(expectation));
    return *m_expectations.back();
}

bool TestHttpsPeer::waitForRequests(int count, int timeoutMs)
{
    // Counts unexpected requests too, returns at once when enough are already recorded, and gives
    // false on timeout.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

void TestHttpsPeer::clear()
{
    // The handler and the open connections stay; references from earlier expect() calls become
    // invalid.
    m_expectations.clear();
    m_requests.clear();
    m_unexpected.clear();
}

void TestHttpsPeer::onConnection()
{
    while (m_server.hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
        if (!socket)
            continue;
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected raise no new signal, so they are read
        // here.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void TestHttpsPeer::onReadyRead(QSslSocket *socket)
{
    // Refers to the stored entry, so an unfinished request left in it is completed by a later
    // call.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Several requests may arrive on one kept-alive connection.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        // A query string stays part of the path: "/api/projects/?page=2" becomes
        // "/projects/?page=2", and expect() has to name it in full.
        request.path = request.target.startsWith(kApiPrefix) ? request.target.mid(kApiPrefix.size()) : request.target;
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value.isNull() ? QByteArray("", 0) : value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        const qsizetype total = headerEnd + 4 + contentLength;
        // Header end 100 and length 20 need 124 bytes; until then the header is kept and parsed
        // again next time.
        if (buffer.size() < total)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        // Drops exactly this request, so the start of a following one moves to the front for the
        // next round.
        buffer.remove(0, total);
        // Recorded before answering, so a handler that looks at requests() finds the current one
        // included.
        m_requests.append(request);
        answer(socket, request);
        Q_EMIT requestReceived();
    }
}

void TestHttpsPeer::answer(QSslSocket *socket, const RecordedRequest &request)
{
    std::optional<ScriptedResponse> response;
    for (auto it = m_expectations.begin(); it != m_expectations.end(); ++it) {
        Expectation &e = **it;
        // Spent expectations are passed over. With two for the same path, 401 then 200, the first
        // request gets 401, the second 200, and a third falls through to the handler.
        if (e.m_method != request.method || e.m_path != request.path || e.m_remaining == 0)
            continue;
        response = e.m_response;
        if (e.m_remaining > 0)
            --e.m_remaining;
        break;
    }
    // The handler may also return nothing, which leads to the 500 below.
    if (!response && m_handler)
        response = m_handler(request);
    if (!response) {
        m_unexpected.append(request);
        response = ScriptedResponse{500, QByteArrayLiteral("{\"message\":\"unscripted request\"}")};
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response->status) + ' ' + reasonPhrase(response->status) + "\r\n";
    if (!response->contentType.isEmpty())
        head += "Content-Type: " + response->contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response->body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head);
    socket->write(response->body);
}

} // namespace brivane::testing

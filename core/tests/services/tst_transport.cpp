// Request bodies through the real HTTPS transport and the REST client: every
// size from nothing to a few megabytes arrives whole, and a reply that ends
// early (its originator gone, its task dropped) leaves nothing dangling.
// Built and run at every optimisation level the program ships with, under
// the sanitizers too: a body freed while Qt still uploads it only shows up
// in the optimised build.

#include "service_fixture.h"
#include "services/https_transport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {

// The peer answers every request with the size and digest of the body it got.
std::optional<ScriptedResponse> echoDigest(const RecordedRequest &request)
{
    const QJsonObject answer{{"size", request.body.size()},
                             {"sha256", QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex())},
                             {"method", QString::fromLatin1(request.method)}};
    return ScriptedResponse{200, QJsonDocument(answer).toJson(QJsonDocument::Compact)};
}

// A body nobody else holds: made inside, handed over, and dropped by the
// caller before the transfer ends.
QByteArray patternedBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char('a' + (i * 7 + i / 251) % 26);
    return body;
}

QCoro::Task<HttpsAnswer> sendMade(HttpsTransport &transport, QUrl url, QByteArray method, qsizetype size, bool withBody)
{
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/octet-stream");
    std::optional<QByteArray> body;
    if (withBody)
        body = patternedBody(size);
    QCoro::Task<HttpsAnswer> sending = transport.send(std::move(request), std::move(method), std::move(body));
    co_return co_await std::move(sending);
}

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT
    ServiceFixture f;

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup()
    {
        // Replies are deleted later: let that happen inside the test, where a
        // reply still holding a freed body would be caught.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.tearDown();
    }

    void bodiesOfEverySizeArriveWhole_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<qsizetype>("size");
        const QList<qsizetype> sizes{0, 1, 66, 1023, 16385, 65536, 1 << 20, 3 * (1 << 20) + 17};
        for (const QByteArray method : {QByteArray("POST"), QByteArray("PUT"), QByteArray("PATCH"), QByteArray("DELETE")}) {
            for (const qsizetype size : sizes)
                QTest::addRow("%s %lld bytes", method.constData(), static_cast<long long>(size)) << method << size;
        }
    }
    void bodiesOfEverySizeArriveWhole()
    {
        QFETCH(QByteArray, method);
        QFETCH(qsizetype, size);
        f.peer->setHandler(echoDigest);
        HttpsTransport transport;
        QVERIFY(transport.addTrustedCaCertificates(TestHttpsPeer::caCertificatePath()));

        const QUrl url(f.peer->baseUrl().toString() + QStringLiteral("/echo"));
        // Two in flight at once on the same transport, so one body's buffer
        // is freed while the other is still being sent.
        QCoro::Task<HttpsAnswer> first = sendMade(transport, url, method, size, true);
        QCoro::Task<HttpsAnswer> second = sendMade(transport, url, method, size / 2 + 1, true);
        const HttpsAnswer a = await(std::move(first));
        const HttpsAnswer b = await(std::move(second));

        for (const auto &[answer, expected] : {std::pair{a, size}, std::pair{b, size / 2 + 1}}) {
            QCOMPARE(answer.status, 200);
            const QJsonObject echoed = QJsonDocument::fromJson(answer.body).object();
            QCOMPARE(echoed.value("method").toString(), QString::fromLatin1(method));
            QCOMPARE(echoed.value("size").toInteger(), expected);
            const QByteArray digest = QCryptographicHash::hash(patternedBody(expected), QCryptographicHash::Sha256).toHex();
            QCOMPARE(echoed.value("sha256").toString().toLatin1(), digest);
        }
    }

    // The REST client builds the JSON body itself and hands it on: a client
    // with a note of each size reaches the service exactly as written.
    void restClientBodiesArriveWhole_data()
    {
        QTest::addColumn<qsizetype>("noteSize");
        for (const qsizetype size : {qsizetype(0), qsizetype(40), qsizetype(4000), qsizetype(70000), qsizetype(2 << 20)})
            QTest::addRow("note of %lld", static_cast<long long>(size)) << size;
    }
    void restClientBodiesArriveWhole()
    {
        QFETCH(qsizetype, noteSize);
        f.signIn();
        QString received;
        bool arrived = false;
        f.peer->setHandler([&](const RecordedRequest &request) -> std::optional<ScriptedResponse> {
            if (request.method != "POST")
                return std::nullopt;
            arrived = true;
            for (const QJsonValue field : request.jsonBody().value("fields").toArray()) {
                if (field.toObject().value("key").toString() == QLatin1String("private_note"))
                    received = field.toObject().value("value").toString();
            }
            QJsonObject stored = request.jsonBody();
            stored.insert("id", 3);
            return ScriptedResponse{200, QJsonDocument(QJsonObject{{"data", stored}}).toJson(QJsonDocument::Compact)};
        });
        Client client;
        client.name = QStringLiteral("Acme");
        client.privateNote = QString::fromLatin1(patternedBody(noteSize));
        const auto result = await(f.api->createClient(std::move(client)));
        QVERIFY(arrived);
        if (!result.ok())
            QFAIL(qPrintable(result.error().message));
        QCOMPARE(received.size(), noteSize);
        QCOMPARE(received, QString::fromLatin1(patternedBody(noteSize)));
    }

    // The originator goes away after the request reached the peer but before
    // its answer was read: the reply is aborted, the caller told so, and the
    // deferred deletion of the reply touches nothing already freed.
    void originatorGoneEndsTheRequest()
    {
        f.peer->setHandler(echoDigest);
        HttpsTransport transport;
        QVERIFY(transport.addTrustedCaCertificates(TestHttpsPeer::caCertificatePath()));
        auto owner = std::make_unique<QObject>();
        QObject::connect(f.peer.get(), &TestHttpsPeer::requestReceived, owner.get(), [&owner] { owner.reset(); },
                         Qt::QueuedConnection);

        QNetworkRequest request(QUrl(f.peer->baseUrl().toString() + QStringLiteral("/echo")));
        request.setOriginatingObject(owner.get());
        request.setRawHeader("Content-Type", "application/octet-stream");
        // QCoro's waitFor never returns from a task that throws: the
        // failure is turned into a value inside the awaited coroutine.
        auto outcome = [](HttpsTransport &via, QNetworkRequest sent) -> QCoro::Task<std::optional<ApiErrorKind>> {
            try {
                QCoro::Task<HttpsAnswer> sending = via.send(std::move(sent), "POST", patternedBody(200000));
                co_await std::move(sending);
            } catch (const TransportError &error) {
                co_return error.kind();
            }
            co_return std::nullopt;
        };
        const std::optional<ApiErrorKind> failure = await(outcome(transport, request));
        const bool failed = failure.has_value();
        if (failed)
            QCOMPARE(*failure, ApiErrorKind::Network);
        // Either the answer won the race or the abort did; both are sound.
        QVERIFY(failed || !owner);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.peer->waitForRequests(1));
    }

    // TLS is set up by the first request that finds something listening:
    // until then a request to an address where nothing listens fails as a
    // network failure, as it always did, and leaves TLS as it was; a later
    // request that reaches its peer sets it up and is answered.
    void tlsIsSetUpOnlyOnceTheServiceIsReached()
    {
        f.peer->setHandler(echoDigest);
        HttpsTransport transport;
        QVERIFY(transport.addTrustedCaCertificates(TestHttpsPeer::caCertificatePath()));
        QVERIFY(!transport.isTlsSetUp());

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 nobody = closed.serverPort();
        closed.close();
        auto outcome = [](HttpsTransport &via, QUrl url) -> QCoro::Task<std::optional<ApiErrorKind>> {
            try {
                QCoro::Task<HttpsAnswer> sending = via.send(QNetworkRequest(url), "GET", std::nullopt);
                co_await std::move(sending);
            } catch (const TransportError &error) {
                co_return error.kind();
            }
            co_return std::nullopt;
        };
        // A refusal is told as it comes, not once the silence ran out.
        transport.setTransferTimeout(std::chrono::seconds(20));
        for (int attempt = 0; attempt < 2; ++attempt) {
            QElapsedTimer waited;
            waited.start();
            const std::optional<ApiErrorKind> refused =
                await(outcome(transport, QUrl(QStringLiteral("https://127.0.0.1:%1/echo").arg(nobody))));
            QCOMPARE(refused, std::optional(ApiErrorKind::Network));
            QVERIFY2(waited.elapsed() < 20000, "the refusal waited for the transfer time-out");
            QVERIFY(!transport.isTlsSetUp());
        }

        const HttpsAnswer answer =
            await(sendMade(transport, QUrl(f.peer->baseUrl().toString() + QStringLiteral("/echo")), "POST", 10, true));
        QCOMPARE(answer.status, 200);
        QVERIFY(transport.isTlsSetUp());
        // The certificate added before TLS existed is part of it.
        QVERIFY(transport.sslConfiguration().caCertificates().contains(
            QSslCertificate::fromPath(TestHttpsPeer::caCertificatePath()).constFirst()));
    }

    // A task nobody holds any more still finishes on its own and frees its
    // reply and body after the caller has gone.
    void droppedTaskFinishesAlone()
    {
        f.peer->setHandler(echoDigest);
        HttpsTransport transport;
        QVERIFY(transport.addTrustedCaCertificates(TestHttpsPeer::caCertificatePath()));
        bool finished = false;
        auto sendAndMark = [](HttpsTransport &via, QUrl url, bool &done) -> QCoro::Task<void> {
            const HttpsAnswer answer = co_await sendMade(via, std::move(url), "PUT", 300000, true);
            done = answer.status == 200;
        };
        {
            QCoro::Task<void> dropped =
                sendAndMark(transport, QUrl(f.peer->baseUrl().toString() + QStringLiteral("/echo")), finished);
        }
        QVERIFY(f.peer->waitForRequests(1, 10000));
        QCOMPARE(f.peer->requests().constFirst().body.size(), 300000);
        QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"

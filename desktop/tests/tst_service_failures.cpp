// Each way reaching a service can fail, as the service screen tells it: a
// table of real peers (a closed port, a peer that never answers, a plain
// HTTP server, TLS for another name, an expired certificate, an answer
// that is not a Brivane service), each with its own sentence and no way
// to use the address.

#include "app_harness.h"
#include "service_steps.h"
#include "services/service_trust.h"
#include "test_paths.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace brivane;
using namespace brivane::testing;

namespace {
QSslCertificate testAuthority()
{
    QFile file(QString::fromUtf8(testpaths::certDir()) + QStringLiteral("/ca.pem"));
    return file.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(file.readAll(), QSsl::Pem).value(0)
                                          : QSslCertificate();
}
} // namespace

class TestServiceFailures : public QObject
{
    Q_OBJECT
    AppHarness app;
    ServiceSteps service{app};

private Q_SLOTS:
    void cleanupTestCase() { app.tearDown(); }

    void eachFailureHasItsSentence_data()
    {
        QTest::addColumn<QString>("peer"); // https:<certificate>, closed, silent, plain
        QTest::addColumn<QByteArray>("health");
        QTest::addColumn<QString>("key");
        const QByteArray ours = R"({"result":true,"service":"brivane","protocol":1})";
        QTest::newRow("nothing listens") << "closed" << QByteArray() << "serviceNothingListens";
        QTest::newRow("no answer") << "silent" << QByteArray() << "serviceNoAnswer";
        QTest::newRow("plain HTTP") << "plain" << QByteArray() << "serviceNotHttps";
        QTest::newRow("another name") << "https:other-name-chain" << ours << "serviceNameMismatch";
        QTest::newRow("expired") << "https:expired-chain" << ours << "serviceCertificateExpired";
        QTest::newRow("not a Brivane service") << "https:localhost-chain" << QByteArray(R"({"status":"up"})")
                                               << "serviceNotBrivane";
        QTest::newRow("another protocol") << "https:localhost-chain"
                                          << QByteArray(R"({"result":true,"service":"brivane","protocol":7})")
                                          << "serviceOtherProtocol";
    }
    void eachFailureHasItsSentence()
    {
        QFETCH(QString, peer);
        QFETCH(QByteArray, health);
        QFETCH(QString, key);

        app.reset({{"seen", false}});
        std::unique_ptr<TestHttpsPeer> https;
        QTcpServer server;
        QList<QTcpSocket *> held;
        QUrl base;
        if (peer.startsWith(QLatin1String("https:"))) {
            https = std::make_unique<TestHttpsPeer>(peer.mid(6));
            https->expect("GET", "/health").respond(200, health);
            https->expect("GET", "/configs").respond(200, QJsonObject{{QStringLiteral("data"), QJsonArray{}}});
            base = https->baseUrl();
            // Its authority was trusted for it earlier: what is left is the
            // name, the date or what answers.
            QVERIFY(PinnedAuthorities(PinnedAuthorities::defaultPath()).pin(base, testAuthority()));
        } else {
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            base = QUrl(QStringLiteral("https://localhost:%1/api").arg(server.serverPort()));
            if (peer == QLatin1String("closed"))
                server.close();
            connect(&server, &QTcpServer::newConnection, this, [&] {
                QTcpSocket *socket = server.nextPendingConnection();
                held.append(socket);
                if (peer != QLatin1String("plain"))
                    return; // takes the connection and never says a word
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            });
        }

        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.clickNamed("changeServiceLink"));
        service.ask(base);
        const QString where = ServiceAddress::shortForm(base);
        // The time-out of a peer that never answers is the probe's own (ten seconds).
        QTRY_VERIFY_WITH_TIMEOUT(service.shown("serviceMessage").startsWith(
                                     allTranslations().text(key).arg(where).section(QLatin1Char('%'), 0, 0)),
                                 20000);
        QVERIFY(!app.onScreen("useServiceButton")->isVisible());
        QVERIFY(!app.onScreen("certificateFacts")->isVisible());
        if (QTest::currentDataTag() == QByteArrayLiteral("another name"))
            QVERIFY(!app.screenshot(QStringLiteral("service-failure-name")).isEmpty());
        qDeleteAll(held);
    }
};

QTEST_MAIN(TestServiceFailures)
#include "tst_service_failures.moc"

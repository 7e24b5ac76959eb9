// Choosing a service: what the user may type for its address, the
// authorities trusted per service, and what asking a service finds, told
// apart for every way a connection fails (against real sockets and TLS).

#include "services/service_address.h"
#include "services/service_probe.h"
#include "services/service_trust.h"

#include "test_https_peer.h"
#include "test_paths.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace brivane;
using namespace brivane::testing;
using Outcome = ServiceProbe::Outcome;

// Tests how a typed address becomes a service URL, how a certificate is pinned to such a URL in a
// file, and what a probe of it reports. The address and probe tests are table-driven: a slot
// ending in _data fills the rows, and the slot of the same name runs once per row. The probe test
// sets up the peer its row names, waits for the probe through a blocking helper, then checks the
// outcome and the certificates that came back. The authority read from the test directory serves
// both as the pin and as the expected value.
Q_DECLARE_METATYPE(ServiceProbe::Outcome)

namespace {
// A file that cannot be opened ends the whole run through qFatal. One that opens but holds no PEM
// certificate gives a null certificate instead, because value(0) on an empty list returns a
// default-constructed one.
QSslCertificate certificateFile(const QString &name)
{
    QFile file(QString::fromUtf8(testpaths::certDir()) + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test certificate %s", qPrintable(name));
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem).value(0);
}

QSslCertificate testAuthority()
{
    return certificateFile(QStringLiteral("ca.pem"));
}

// Builds the body a service sends for /health. The rows vary only the service name and the
// protocol number; result stays true even in the row that answers with status 503.
QByteArray health(const QString &service, int protocol)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), true},
                                     {QStringLiteral("service"), service},
                                     {QStringLiteral("protocol"), protocol}})
        .toJson(QJsonDocument::Compact);
}

// Scripted beside /health for every HTTPS peer, so the row whose /health is a 404 still has a
// working endpoint to be recognised by.
const QJsonObject kConfigs{{QStringLiteral("data"), QJsonArray{}}};

// waitFor runs an event loop until the task ends. The plain and silent servers live in this same
// thread, so their newConnection and readyRead handlers can only run because this wait keeps
// delivering events.
ServiceProbe ask(const QUrl &base, std::optional<QSslCertificate> pinned, std::chrono::milliseconds timeout)
{
    return QCoro::waitFor(ServiceProbe::ask(base, std::move(pinned), timeout));
}
} // namespace

class TestServiceChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("problem");
        // A bare host gains the scheme, port 8443 and the /api path. A full https address, further
        // down, keeps its own port: with none given, none is written in.
        QTest::newRow("host") << "brivane.lan" << "https://brivane.lan:8443/api" << "";
        QTest::newRow("host, spaces, capitals") << "  Brivane.LAN " << "https://brivane.lan:8443/api" << "";
        QTest::newRow("host:port") << "192.168.1.20:9000" << "https://192.168.1.20:9000/api" << "";
        QTest::newRow("IPv6 with port") << "[::1]:8443" << "https://[::1]:8443/api" << "";
        QTest::newRow("full address") << "https://crm.example.com/api" << "https://crm.example.com/api" << "";
        QTest::newRow("full address, trailing slash") << "https://crm.example.com/api/" << "https://crm.example.com/api"
                                                      << "";
        // The /api suffix is added to an existing path rather than replacing it, and the rows
        // above show that it is not added twice.
        QTest::newRow("address without /api") << "https://example.com/brivane" << "https://example.com/brivane/api"
                                              << "";
        QTest::newRow("only the origin") << "https://example.com:8443" << "https://example.com:8443/api" << "";
        // Blanks alone count as empty, not as invalid, so the user gets the message for a missing
        // address.
        QTest::newRow("empty") << "  " << "" << "serviceAddressEmpty";
        QTest::newRow("plain http") << "http://example.com/api" << "" << "serviceAddressNotHttps";
        QTest::newRow("another scheme") << "ftp://example.com" << "" << "serviceAddressNotHttps";
        QTest::newRow("user name") << "https://me@example.com/api" << "" << "serviceAddressInvalid";
        QTest::newRow("query") << "https://example.com/api?x=1" << "" << "serviceAddressInvalid";
        QTest::newRow("host with a path") << "example.com/api" << "" << "serviceAddressInvalid";
        // 99999 is above 65535, the highest port number.
        QTest::newRow("bad port") << "example.com:99999" << "" << "serviceAddressInvalid";
        QTest::newRow("space inside") << "exa mple.com" << "" << "serviceAddressInvalid";
    }
    void addressForms()
    {
        QFETCH(QString, typed);
        QFETCH(QString, base);
        QFETCH(QString, problem);
        const ServiceAddress address = ServiceAddress::parse(typed);
        // A refused address must leave the base empty as well: an empty QUrl prints as an empty
        // string, which is what the refused rows expect.
        QCOMPARE(address.base.toString(), base);
        QCOMPARE(address.problem, problem);
        QCOMPARE(address.ok(), problem.isEmpty());
    }

    void thisComputerAndSessionKeys()
    {
        const QUrl build(QStringLiteral("https://127.0.0.1:8443/api"));
        // All three loopback spellings count, and the port plays no part: localhost on port 9 is
        // still this computer.
        for (const char *local : {"https://127.0.0.1:8443/api", "https://localhost:9/api", "https://[::1]:8443/api"})
            QVERIFY2(ServiceAddress::isThisComputer(QUrl(QString::fromLatin1(local))), local);
        QVERIFY(!ServiceAddress::isThisComputer(QUrl(QStringLiteral("https://192.168.1.2:8443/api"))));
        // The URL names no port, so the short form fills in 443, the default for https.
        QCOMPARE(ServiceAddress::shortForm(QUrl(QStringLiteral("https://crm.example.com/api"))),
                 QStringLiteral("crm.example.com:443"));
        // The build's service keeps the key sessions always had; another
        // service has a key of its own.
        QCOMPARE(ServiceAddress::tokenKey(build, build), QStringLiteral("token"));
        const QString other = ServiceAddress::tokenKey(QUrl(QStringLiteral("https://b.lan:8443/api")), build);
        QVERIFY(other != QStringLiteral("token"));
        // Asking again for the same address must give the same key, or a session stored under it
        // could not be found later.
        QCOMPARE(ServiceAddress::tokenKey(QUrl(QStringLiteral("https://b.lan:8443/api")), build), other);
    }

    // Pinned per service, in a file only its owner may read; an entry whose
    // fingerprint does not match its certificate trusts nothing.
    void pinnedAuthorities()
    {
        QTemporaryDir dir;
        // The sub directory does not exist in the fresh temporary directory, so a successful first
        // pin also shows that it gets created.
        const QString path = dir.filePath(QStringLiteral("sub/trusted-services.json"));
        PinnedAuthorities pins(path);
        const QUrl first(QStringLiteral("https://a.lan:8443/api"));
        const QUrl second(QStringLiteral("https://b.lan:8443/api"));
        QVERIFY(!pins.pinnedFor(first));
        QVERIFY(pins.pin(first, testAuthority()));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::permissions(path).testFlag(QFileDevice::ReadOwner));
        // The mask drops the owner's bits, which is why reading by the owner is checked separately
        // just before.
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QCOMPARE(pins.pinnedFor(first), std::optional<QSslCertificate>(testAuthority()));
        QVERIFY(!pins.pinnedFor(second));
        // A new object on the same path can only know the pin from the file. The trailing slash
        // shows that both spellings of the address lead to one entry.
        QCOMPARE(PinnedAuthorities(path).pinnedFor(QUrl(QStringLiteral("https://a.lan:8443/api/"))),
                 std::optional<QSslCertificate>(testAuthority()));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const QString fingerprint = CertificateFacts::fingerprintOf(testAuthority());
        QCOMPARE(fingerprint.size(), 32 * 3 - 1);
        // Overwrites the fingerprint with the same number of letters, so the JSON stays well
        // formed and the certificate itself is untouched. Were the fingerprint not stored in this
        // form, nothing would be replaced and the check below would fail.
        text.replace(fingerprint.toLatin1(), QByteArray(fingerprint.size(), 'A'));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // The same object returned this pin earlier, so the lookup has to notice the changed file
        // instead of answering from memory.
        QVERIFY(!pins.pinnedFor(first));

        // Pinning over the spoiled entry must work, which gives forget() a sound entry to remove.
        QVERIFY(pins.pin(first, testAuthority()));
        QVERIFY(pins.forget(first));
        QVERIFY(!pins.pinnedFor(first));
    }

    // Each way asking a service ends, against a real socket of that kind.
    void probeOutcomes_data()
    {
        // Peers that never get as far as HTTP have status 0 and an empty body in their rows; those
        // values go unused.
        QTest::addColumn<QString>("peer");    // https:<certificate>, closed, silent, plain, unresolvable
        QTest::addColumn<QString>("pin");     // none, authority, other
        QTest::addColumn<int>("healthStatus");
        QTest::addColumn<QByteArray>("healthBody");
        QTest::addColumn<Outcome>("expected");
        const QByteArray ours = health(QStringLiteral("brivane"), kServiceProtocol);
        QTest::newRow("found") << "https:localhost-chain" << "authority" << 200 << ours << Outcome::Found;
        QTest::newRow("an older service without health") << "https:localhost-chain" << "authority" << 404
                                                         << QByteArray("{}") << Outcome::Found;
        // Differs from the "found" row only in its pin, so the missing authority alone decides the
        // outcome.
        QTest::newRow("unknown authority") << "https:localhost-chain" << "none" << 200 << ours
                                           << Outcome::UnknownAuthority;
        QTest::newRow("another authority than the pinned one") << "https:localhost-chain" << "other" << 200 << ours
                                                               << Outcome::PinMismatch;
        // Here and in the expired row the pin is the right authority, so the failure comes from
        // the certificate's name or dates and not from trust.
        QTest::newRow("another name") << "https:other-name-chain" << "authority" << 200 << ours
                                      << Outcome::NameMismatch;
        QTest::newRow("expired") << "https:expired-chain" << "authority" << 200 << ours << Outcome::Expired;
        // Valid JSON that lacks the service field; the next row sends a body that is not JSON at
        // all. Both arrive with status 200.
        QTest::newRow("not a Brivane service") << "https:localhost-chain" << "authority" << 200
                                               << QByteArray("{\"status\":\"up\"}") << Outcome::NotBrivane;
        QTest::newRow("a web page") << "https:localhost-chain" << "authority" << 200 << QByteArray("<html></html>")
                                    << Outcome::NotBrivane;
        QTest::newRow("another protocol") << "https:localhost-chain" << "authority" << 200
                                          << health(QStringLiteral("brivane"), kServiceProtocol + 1)
                                          << Outcome::OtherProtocol;
        // The body is a correct one, so the 503 status must outweigh it.
        QTest::newRow("unhealthy") << "https:localhost-chain" << "authority" << 503 << ours << Outcome::Unhealthy;
        QTest::newRow("nothing listens") << "closed" << "none" << 0 << QByteArray() << Outcome::NothingListens;
        QTest::newRow("no answer") << "silent" << "none" << 0 << QByteArray() << Outcome::NoAnswer;
        QTest::newRow("plain HTTP") << "plain" << "none" << 0 << QByteArray() << Outcome::NotHttps;
        QTest::newRow("name does not resolve") << "unresolvable" << "none" << 0 << QByteArray()
                                               << Outcome::NameNotFound;
    }
    void probeOutcomes()
    {
        QFETCH(QString, peer);
        QFETCH(QString, pin);
        QFETCH(int, healthStatus);
        QFETCH(QByteArray, healthBody);
        QFETCH(Outcome, expected);

        std::unique_ptr<TestHttpsPeer> https;
        QTcpServer plain;
        QTcpServer silent;
        QList<QTcpSocket *> held;
        QUrl base;
        if (peer.startsWith(QLatin1String("https:"))) {
            // mid(6) cuts off "https:", so "https:expired-chain" starts a peer with the
            // expired-chain certificate.
            https = std::make_unique<TestHttpsPeer>(peer.mid(6));
            https->expect("GET", "/health").respond(healthStatus, healthBody);
            https->expect("GET", "/configs").respond(200, kConfigs);
            base = https->baseUrl();
        } else if (peer == QLatin1String("closed")) {
            // Port 0 lets the system choose a free port. The server closes when this block ends,
            // leaving base pointing at a port that was just released.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            base = QUrl(QStringLiteral("https://localhost:%1/api").arg(gone.serverPort()));
        } else if (peer == QLatin1String("silent")) {
            // Takes the connection and never says a word.
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            connect(&silent, &QTcpServer::newConnection, this,
                    [&] { held.append(silent.nextPendingConnection()); });
            base = QUrl(QStringLiteral("https://localhost:%1/api").arg(silent.serverPort()));
        } else if (peer == QLatin1String("plain")) {
            // As a web server does when spoken to in TLS: "400" in plain
            // text, then the connection closed.
            QVERIFY(plain.listen(QHostAddress::LocalHost, 0));
            connect(&plain, &QTcpServer::newConnection, this, [&] {
                QTcpSocket *socket = plain.nextPendingConnection();
                held.append(socket);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The first bytes are the client's TLS greeting; they are discarded and
                    // answered in plain text. disconnectFromHost() closes only after the pending
                    // reply has been written.
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            });
            base = QUrl(QStringLiteral("https://localhost:%1/api").arg(plain.serverPort()));
        } else {
            // The .invalid top-level domain is reserved and never resolves in public DNS.
            base = QUrl(QStringLiteral("https://brivane-test.invalid:8443/api"));
        }

        std::optional<QSslCertificate> pinned;
        if (pin == QLatin1String("authority"))
            pinned = testAuthority();
        else if (pin == QLatin1String("other"))
            pinned = certificateFile(QStringLiteral("localhost.pem"));

        // The silent peer never sends anything, so this limit is what ends that row.
        const ServiceProbe probe = ask(base, pinned, std::chrono::milliseconds(1500));
        QCOMPARE(probe.outcome, expected);
        QVERIFY(!probe.messageKey().isEmpty());
        if (https) {
            // Whatever the outcome, the window can show who vouches for the
            // service, as the service's operator sees it.
            QVERIFY(probe.presented);
            // The certificate compared is the authority's, not the server's own, and it must be
            // there even when nothing was pinned or the connection was refused.
            QCOMPARE(CertificateFacts::fingerprintOf(*probe.presented), CertificateFacts::fingerprintOf(testAuthority()));
        }
        if (expected == Outcome::PinMismatch) {
            QVERIFY(probe.pinned);
            QVERIFY(CertificateFacts::fingerprintOf(*probe.pinned) != CertificateFacts::fingerprintOf(*probe.presented));
        }
        // Runs while the servers still exist. If a check returned early, the sockets would go with
        // their server, which is their parent.
        qDeleteAll(held);
    }
};

QTEST_MAIN(TestServiceChoice)
#include "tst_service_choice.moc"

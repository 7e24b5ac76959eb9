// An outage and a conflict through the real window against a real
// brivane-server (its own SQLite file, HTTPS with its own CA), the window's
// line to it through a relay that can be cut: a client saved while the line
// is cut waits, the app bar says so and since when the service has not
// answered, and once the line is back the change is sent and stored there
// once. Then another device, whose line stays up, changes that client while
// this window edits it offline: the app bar asks for a decision, the list
// shows both versions, and applying the user's version again puts it on the
// service and empties the list.

#include "app_harness.h"
#include "controllers/sync_indicator_controller.h"
#include "journey_steps.h"
#include "local_service.h"
#include "service_relay.h"
#include "sync_fixture.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>

using namespace brivane;
using namespace brivane::testing;

namespace {

// A second session of the same account, as another device holds it:
// plain HTTPS requests, so nothing of the window's state is touched.
class OtherDevice
{
public:
    explicit OtherDevice(const LocalService &service)
        : m_base(service.base)
    {
        m_tls = QSslConfiguration::defaultConfiguration();
        m_tls.addCaCertificate(service.authority());
    }

    bool signIn(const QString &email, const QString &password)
    {
        const QJsonObject answer = send("POST", QStringLiteral("/login"), QJsonObject{{"email", email}, {"password", password}});
        m_token = answer.value(QStringLiteral("token")).toString();
        return !m_token.isEmpty();
    }

    QJsonArray clients() { return send("GET", QStringLiteral("/clients")).value(QStringLiteral("data")).toArray(); }
    QJsonObject client(qint64 id)
    {
        return send("GET", QStringLiteral("/clients/%1").arg(id)).value(QStringLiteral("data")).toObject();
    }
    // The whole record, as every client writes it, with no revision: the
    // other device saves over whatever the service holds.
    bool rename(qint64 id, const QString &name, const QString &email)
    {
        const QJsonObject body = sync::fieldsBody(name, {{"email", email}});
        return send("PUT", QStringLiteral("/clients/%1").arg(id), body).value(QStringLiteral("data")).isObject();
    }

private:
    QJsonObject send(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        QUrl url = m_base;
        url.setPath(m_base.path() + path);
        QNetworkRequest request(url);
        request.setSslConfiguration(m_tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, bytes));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(15000))
            return {};
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    QNetworkAccessManager m_network;
    QSslConfiguration m_tls;
    QUrl m_base;
    QString m_token;
};

} // namespace

class TestSyncJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    JourneySteps steps{app};
    LocalService service;
    std::unique_ptr<ServiceRelay> relay;
    QTemporaryDir data;

    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }
    QString indicatorText() const { return steps.textOf(QStringLiteral("syncIndicatorText")); }
    SyncStatus *status() const { return sync::records()->status(); }

    void cutTheLine() { relay->cut(); }
    void restoreTheLine() { QVERIFY(relay->restore()); }

    // This window's REST client, on the relay's side of the line.
    bool pointApiThroughTheRelay()
    {
        QUrl viaRelay = service.base;
        viaRelay.setPort(relay->port());
        auto client = std::make_unique<Api>(viaRelay);
        if (!client->addTrustedCaCertificates(service.dataDir.filePath(QStringLiteral("tls/ca.pem"))))
            return false;
        Api::setInstance(std::move(client));
        return true;
    }

    QStringList clientTitles() const
    {
        QStringList out;
        for (QQuickItem *card : steps.cards(QStringLiteral("clientCard")))
            out << card->property("title").toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
        relay = std::make_unique<ServiceRelay>(quint16(service.base.port()));
        QVERIFY(relay->listen());
    }

    void cleanupTestCase()
    {
        app.tearDown();
        relay.reset();
        QVERIFY(service.stop());
    }

    void anOutageThenAConflict()
    {
        const QString email = QStringLiteral("outage@example.org");
        const QString password = QStringLiteral("secret-pass-1");
        app.reset({{"seen", false}});
        app.platform.paths->tempDir = data.path();
        QVERIFY(pointApiThroughTheRelay());
        QVERIFY(app.startWindow());
        steps.signUp(email, password);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(indicatorText(), t("syncAllSaved"));
        steps.shotsAtTwoSizes(QStringLiteral("sync-journey-dashboard"));
        Router::instance().push(QStringLiteral("/client_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));

        // The service goes away; a client saved now is kept here and waits.
        cutTheLine();
        QVERIFY(app.clickNamed(QStringLiteral("addClientButton")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.type(QStringLiteral("clientNameField"), QStringLiteral("Grace Hopper")));
        QVERIFY(app.type(QStringLiteral("clientEmailField"), QStringLiteral("grace@example.org")));
        QVERIFY(app.clickNamed(QStringLiteral("formActionBar")));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("clientListScreen"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(clientTitles(), QStringList{"Grace Hopper"}, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!status()->reachable(), 15000);
        const QString since = SyncIndicatorController::sinceText(status()->unreachableSince(),
                                                                 QDateTime::currentDateTime(), QStringLiteral("en"));
        QTRY_COMPARE(indicatorText(), t("syncOfflineWaitingOne").arg(since));
        // Nothing modal while the service is away.
        QVERIFY(!app.find(QStringLiteral("dialogLayer"))->isVisible());
        steps.shotsAtTwoSizes(QStringLiteral("sync-journey-offline"));

        // Back: the indicator's "send now" brings it there, once.
        restoreTheLine();
        QVERIFY(app.clickNamed(QStringLiteral("syncIndicatorArea")));
        QTRY_COMPARE_WITH_TIMEOUT(indicatorText(), t("syncAllSaved"), 20000);
        OtherDevice other(service);
        QVERIFY(other.signIn(email, password));
        const QJsonArray stored = other.clients();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().toObject().value("name").toString(), QStringLiteral("Grace Hopper"));
        const qint64 id = qint64(stored.first().toObject().value("id").toDouble());
        QVERIFY(id > 0);

        // The edit form is opened here, then the line goes; the other device
        // renames the client meanwhile, and this window's edit is saved.
        QTRY_COMPARE_WITH_TIMEOUT(clientTitles(), QStringList{"Grace Hopper"}, 15000);
        Router::instance().push(QStringLiteral("/edit_client?client_id=%1").arg(id));
        QTRY_COMPARE(app.screenName(), QStringLiteral("editClientScreen"));
        QTRY_COMPARE(steps.textOf(QStringLiteral("textField"), app.onScreen(QStringLiteral("clientNameField"))),
                     QStringLiteral("Grace Hopper"));
        QVERIFY(app.settle());
        cutTheLine();
        QVERIFY(other.rename(id, QStringLiteral("Grace B. Hopper"), QStringLiteral("grace@navy.mil")));
        QVERIFY(app.type(QStringLiteral("clientNameField"), QStringLiteral("Rear Admiral Hopper")));
        QVERIFY(app.clickNamed(QStringLiteral("formActionBar")));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("clientListScreen"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(indicatorText().endsWith(QStringLiteral("1\u00A0change waiting")), 15000);

        restoreTheLine();
        QVERIFY(app.clickNamed(QStringLiteral("syncIndicatorArea")));
        QTRY_COMPARE_WITH_TIMEOUT(indicatorText(), t("syncDecisionOne"), 20000);
        QTRY_VERIFY(app.find(QStringLiteral("navigationPendingChanges"))->isVisible());
        QVERIFY(app.clickNamed(QStringLiteral("syncIndicatorArea")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("pendingChangesScreen"));
        QVERIFY(app.settle());
        QQuickItem *card = app.onScreen(QStringLiteral("pendingCard0"));
        QVERIFY(card);
        QCOMPARE(steps.textOf(QStringLiteral("pendingReason"), card), t("changedElsewhere"));
        QQuickItem *nameRow = app.find(QStringLiteral("pendingField_name.name"), card);
        QVERIFY(nameRow);
        QCOMPARE(steps.textOf(QStringLiteral("pendingMineValue"), nameRow), QStringLiteral("Rear Admiral Hopper"));
        QCOMPARE(steps.textOf(QStringLiteral("pendingTheirsValue"), nameRow), QStringLiteral("Grace B. Hopper"));
        QVERIFY(nameRow->property("differs").toBool());
        steps.shotsAtTwoSizes(QStringLiteral("sync-journey-conflict"));

        QVERIFY(app.click(app.find(QStringLiteral("reapplyButton"), card)));
        QTRY_VERIFY_WITH_TIMEOUT(app.onScreen(QStringLiteral("pendingEmpty"))->isVisible(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(indicatorText(), t("syncAllSaved"), 20000);
        QCOMPARE(other.client(id).value("name").toString(), QStringLiteral("Rear Admiral Hopper"));
        QCOMPARE(other.clients().size(), 1);
        QTRY_VERIFY(!app.find(QStringLiteral("navigationPendingChanges"))->isVisible());
    }
};

QTEST_MAIN(TestSyncJourney)
#include "tst_sync_journey.moc"

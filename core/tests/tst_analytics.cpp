/*
 * Checks which button and identity events reach the analytics endpoint, and that desktop platforms
 * send none. A scripted HTTPS peer accepts every upload, a fake platform decides whether the run
 * counts as phone or desktop, and a recording presenter lets tests press dialog buttons. Platform,
 * preferences, analytics clients and language are process-wide, so they are reset before each
 * test. Uploads arrive through the event loop, so tests wait for requests before reading them.
 */
#include "fake_platform.h"
#include "global_components/dialog_presenter.h"
#include "helpers/mixpanel_helper.h"
#include "helpers/preference_store.h"
#include "recording_presenter.h"
#include "services/https_transport.h"
#include "test_https_peer.h"
#include "translations.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// The analytics endpoint: a scripted HTTPS peer that takes every upload.
struct Endpoint {
    // Owned here, so the server and its recorded requests last as long as the test's Endpoint.
    TestHttpsPeer peer;
    Endpoint()
    {
        // The peer's certificate is signed by the test CA, so the shared transport must trust that
        // CA before the first upload or the handshake would be rejected.
        HttpsTransport::shared()->addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());
        // Without any expectation every request falls to this handler, so none is answered 500,
        // however many arrive.
        peer.setHandler([](const RecordedRequest &) { return std::optional<ScriptedResponse>(ScriptedResponse{200, "1", "text/plain"}); });
        // The port differs for each peer, so a test has to create its Endpoint before it reports
        // anything.
        AnalyticsClient::setEndpoint(peer.baseUrl());
    }
    [[nodiscard]] const QList<RecordedRequest> &requests() const { return peer.requests(); }
};

// Flattens the uploads into event names in order of arrival. Profile updates go to another path
// and are left out, and a batch of two events yields two names, so the result need not match the
// number of requests.
QStringList eventsOf(const Endpoint &server)
{
    QStringList events;
    for (const auto &request : server.requests()) {
        if (request.path != "/track")
            continue;
        const QJsonArray batch = QJsonDocument::fromJson(request.body).array();
        for (const auto &event : batch)
            events << event.toObject().value(QStringLiteral("event")).toString();
    }
    return events;
}

// The count covers requests of every path, /engage included.
bool waitForRequests(Endpoint &server, int count)
{
    return server.peer.waitForRequests(count);
}

// Every upload started so far has been answered.
bool uploadsSettled()
{
    // The token selects the one client asked; the wait gives up with false after five seconds.
    return QTest::qWaitFor([] { return AnalyticsClient::forToken(MixpanelHelper::projectToken)->pendingUploads() == 0; }, 5000);
}
} // namespace

class TestAnalytics : public QObject
{
    Q_OBJECT
    FakePlatform m_platform;

private Q_SLOTS:
    void init()
    {
        // A fresh object drops the device kind set by the previous test, and has to be in place
        // before install().
        m_platform = FakePlatform{};
        m_platform.install();
        PreferenceStore::instance().resetForTests();
        AnalyticsClient::resetForTests();
        // The dialog tests compare button texts such as "OK" and "Cancel", so the language must be
        // fixed.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
    }

    void desktopSendsNothingAtAll()
    {
        Endpoint server;
        RecordingPresenter presenter;
        // One Endpoint serves all three kinds, so an upload from any of them would show in the
        // final checks.
        for (auto kind : {PlatformKind::Linux, PlatformKind::MacOS, PlatformKind::Windows}) {
            m_platform.device->kind = kind;
            MixpanelHelper helper;
            QCoro::waitFor(helper.init());
            QVERIFY(!helper.isMobile());
            helper.track(QStringLiteral("Sign In Button Click"));
            helper.afterLoginSetIdentifier(QStringLiteral("1"));
            helper.setUserEmail(QStringLiteral("a@b.co"), QStringLiteral("1"));
            MixpanelHelper::report(QStringLiteral("Get Started Button Click"));
            // A confirm action is passed because dialogs have their own reporting path besides the
            // button's; both must stay silent here.
            showMessageDialog(QStringLiteral("m"), QStringLiteral("Title"), {.onConfirm = [] {}});
            presenter.dialogs.back()->pressConfirm();
        }
        // No client, so nothing that could upload.
        QCOMPARE(AnalyticsClient::createdCount(), 0);
        // Checked without waiting, so a late upload could be missed here; the client count above
        // is what rules one out.
        QVERIFY(server.requests().isEmpty());
    }

    void phoneReportsButtonEventsToTheEndpoint()
    {
        // The kind is set before anything is reported, since it decides whether events are sent.
        m_platform.device->kind = PlatformKind::Android;
        Endpoint server;
        MixpanelHelper::report(QStringLiteral("Sign In Button Click"));
        QVERIFY(waitForRequests(server, 1));
        QCOMPARE(server.requests().first().method, QByteArray("POST"));
        QCOMPARE(eventsOf(server), QStringList{QStringLiteral("Sign In Button Click")});
        const QJsonObject props =
            QJsonDocument::fromJson(server.requests().first().body).array().first().toObject().value(QStringLiteral("properties")).toObject();
        // The token travels inside the event's properties, not in a header or the path.
        QCOMPARE(props.value(QStringLiteral("token")).toString(), MixpanelHelper::projectToken);
        QCOMPARE(AnalyticsClient::createdCount(), 1);
    }

    void identificationTiesEventsToTheUser()
    {
        m_platform.device->kind = PlatformKind::IOS;
        Endpoint server;
        {
            // Two short-lived helpers show that the identity outlives the object that set it: the
            // second never calls afterLoginSetIdentifier(), and the last event is reported with no
            // helper at all.
            MixpanelHelper helper;
            helper.init();
            helper.afterLoginSetIdentifier(QStringLiteral("42"));
        }
        {
            MixpanelHelper helper;
            helper.init();
            helper.setUserEmail(QStringLiteral("me@x.yz"), QStringLiteral("42"));
        }
        MixpanelHelper::report(QStringLiteral("Log Out Button Click"));
        // One profile update and one event are expected.
        QVERIFY(waitForRequests(server, 2));
        // Looked up by path, so the test does not depend on which of the two arrives first.
        const auto engage = std::find_if(server.requests().begin(), server.requests().end(),
                                         [](const auto &r) { return r.path == "/engage"; });
        QVERIFY(engage != server.requests().end());
        const QJsonObject profile = QJsonDocument::fromJson(engage->body).array().first().toObject();
        QCOMPARE(profile.value(QStringLiteral("$distinct_id")).toString(), QStringLiteral("42"));
        QCOMPARE(profile.value(QStringLiteral("$set")).toObject().value(QStringLiteral("$email")).toString(),
                 QStringLiteral("me@x.yz"));
        const auto track = std::find_if(server.requests().begin(), server.requests().end(),
                                        [](const auto &r) { return r.path == "/track"; });
        QCOMPARE(QJsonDocument::fromJson(track->body).array().first().toObject().value(QStringLiteral("properties"))
                     .toObject().value(QStringLiteral("distinct_id")).toString(),
                 QStringLiteral("42"));
    }

    // Message dialogs report through their own action as well as the button.
    void messageDialogReports_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("closed");
        QTest::addColumn<QStringList>("pushed");
        const QString t = QStringLiteral("Delete Project");
        // Only the button itself reports here. The rows below give the dialog something to do as
        // well, and so expect the same name twice.
        QTest::newRow("plain confirm") << "plain" << QStringList{t + " Dialog Confirm Button Click"} << 1 << QStringList{};
        QTest::newRow("confirm with route") << "route"
            << QStringList{t + " Dialog Confirm Button Click", t + " Dialog Confirm Button Click"} << 1 << QStringList{"/create_client"};
        QTest::newRow("confirm with action") << "action"
            << QStringList{t + " Dialog Confirm Button Click", t + " Dialog Confirm Button Click"} << 1 << QStringList{};
        QTest::newRow("cancel") << "cancel"
            << QStringList{t + " Dialog Cancel Button Click", t + " Dialog Cancel Button Click"} << 1 << QStringList{};
    }
    void messageDialogReports()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, events);
        QFETCH(int, closed);
        QFETCH(QStringList, pushed);
        m_platform.device->kind = PlatformKind::Android;
        Endpoint server;
        RecordingPresenter presenter;
        // Shared by both callbacks; the final check wants one call for the action and cancel rows
        // and none for the others.
        int actions = 0;
        MessageDialogOptions options;
        if (kind == QLatin1String("route"))
            options.toRouteOnConfirm = QStringLiteral("/create_client");
        if (kind == QLatin1String("action"))
            options.onConfirm = [&] { ++actions; };
        if (kind == QLatin1String("cancel"))
            options.onCancel = [&] { ++actions; };
        showMessageDialog(QStringLiteral("Body"), QStringLiteral("Delete Project"), options);
        QCOMPARE(presenter.dialogs.size(), 1u);
        const auto &dialog = *presenter.dialogs.front();
        // A cancel button is expected only when a cancel callback was given.
        QCOMPARE(dialog.hasCancel(), kind == QLatin1String("cancel"));
        QCOMPARE(dialog.confirmText, QStringLiteral("OK"));
        QVERIFY(!dialog.width); // not on the desktop
        if (kind == QLatin1String("cancel"))
            dialog.pressCancel();
        else
            dialog.pressConfirm();
        // Needs at least as many requests as expected events, so events merged into one upload
        // would time out here.
        QVERIFY(waitForRequests(server, events.size()));
        // Lets uploads already started finish, so a surplus event shows up in the comparison
        // below.
        QVERIFY(uploadsSettled());
        QCOMPARE(eventsOf(server), events);
        QCOMPARE(presenter.closed, closed);
        QCOMPARE(presenter.pushed, pushed);
        QCOMPARE(actions, (kind == QLatin1String("action") || kind == QLatin1String("cancel")) ? 1 : 0);
    }

    void desktopDialogsAreThirtyPercentWide()
    {
        RecordingPresenter presenter;
        // Set before desktopDialogWidth() is called: 30 percent of 1000 is the expected 300.
        presenter.width = 1000;
        showMessageDialog(QStringLiteral("Body"), QStringLiteral("Title"), {.width = desktopDialogWidth()});
        QCOMPARE(presenter.dialogs.front()->width, std::optional<double>(300.0));
        QCOMPARE(presenter.dialogs.front()->cancelButtonText, QStringLiteral("Cancel"));
    }
};

QTEST_GUILESS_MAIN(TestAnalytics)
#include "tst_analytics.moc"

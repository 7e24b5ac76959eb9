// Choosing the service in the window, against two real brivane-server
// processes whose certificates come from two private authorities nobody
// trusts yet: compare the fingerprint and trust it, sign up; switch to the
// second, trust it, sign up there; switch back without signing in again;
// then the first service's certificate replaced, refused with both
// fingerprints shown until the new one is trusted knowingly.

#include "app_harness.h"
#include "journey_steps.h"
#include "local_service.h"
#include "service_steps.h"
#include "services/service_address.h"
#include "services/service_trust.h"

using namespace brivane;
using namespace brivane::testing;

class TestServiceJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    JourneySteps steps{app};
    LocalService first;
    LocalService second;

    ServiceSteps service{app};

    QString shown(const char *name) const { return service.shown(name); }
    void ask(const QUrl &base) { service.ask(base); }
    void compareTrustAndUse(const LocalService &peer)
    {
        service.compareTrustAndUse(CertificateFacts::fingerprintOf(peer.authority()));
    }
    void signUp(const char *email) { service.signUp(email); }

    // As the user sees the screen: English and Turkish, small and large.
    void screenshots(const char *name)
    {
        for (const QString language : {QStringLiteral("en"), QStringLiteral("tr")}) {
            QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(language)));
            for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
                app.view->resize(size);
                QTRY_COMPARE(app.view->size(), size);
                QVERIFY(!app.screenshot(QStringLiteral("%1-%2-%3").arg(QLatin1String(name), language).arg(size.width()))
                             .isEmpty());
            }
        }
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        app.view->resize(1280, 800);
        QTRY_COMPARE(app.view->size(), QSize(1280, 800));
    }

    void leaveFromSettings()
    {
        steps.openFromMenu(4, "settingsScreen");
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(app.revealAndClick(app.onScreen("changeServiceButton")));
        screenshots("service-leave-question");
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("serviceChoiceScreen"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(first.start(&error), qPrintable(error));
        QVERIFY2(second.start(&error), qPrintable(error));
        QVERIFY(CertificateFacts::fingerprintOf(first.authority()) != CertificateFacts::fingerprintOf(second.authority()));
    }

    void cleanupTestCase()
    {
        app.tearDown();
        QVERIFY(first.stop());
        QVERIFY(second.stop());
    }

    void twoServicesChosenTrustedAndKept()
    {
        // The build's address is this computer's service; no authority of
        // either service is trusted.
        app.reset({{"seen", false}});
        Api::setInstance(std::make_unique<Api>(first.base));
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QTRY_VERIFY(shown("serviceInUseText").contains(allTranslations().text(QStringLiteral("thisComputer"))));

        screenshots("service-auth");
        QVERIFY(app.clickNamed("changeServiceLink"));
        ask(first.base);
        QTRY_VERIFY_WITH_TIMEOUT(app.onScreen("certificateFacts") && app.onScreen("certificateFacts")->isVisible(), 15000);
        screenshots("service-trust");
        compareTrustAndUse(first);
        signUp("first@example.org");

        // The second service, from the settings: its own authority, its own account.
        leaveFromSettings();
        ask(second.base);
        compareTrustAndUse(second);
        signUp("second@example.org");

        // Back to the first: its session was kept, no sign-in.
        leaveFromSettings();
        ask(first.base);
        QTRY_VERIFY_WITH_TIMEOUT(app.onScreen("useServiceButton") && app.onScreen("useServiceButton")->isVisible(), 15000);
        QVERIFY(app.revealAndClick(app.onScreen("useServiceButton")));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        QCOMPARE(Api::instance().baseUrl(), first.base);

        // The choice survives a restart of the program.
        app.restartProgram();
        Api::setInstance(std::make_unique<Api>(second.base));
        QVERIFY(app.startWindow());
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        QCOMPARE(Api::instance().baseUrl(), first.base);
    }

    // The first service comes back at the same address with a certificate
    // from another authority: refused, both fingerprints shown; trusted
    // only by a deliberate press.
    void aChangedCertificateIsRefused()
    {
        const QString before = CertificateFacts::fingerprintOf(first.authority());
        const quint16 port = quint16(first.base.port());
        QVERIFY(first.stop());
        QVERIFY(QDir(first.dataDir.filePath(QStringLiteral("tls"))).removeRecursively());
        QString error;
        QVERIFY2(first.start(&error, port), qPrintable(error));
        const QString after = CertificateFacts::fingerprintOf(first.authority());
        QVERIFY(after != before);

        leaveFromSettings();
        ask(first.base);
        QTRY_VERIFY_WITH_TIMEOUT(app.onScreen("certificateFacts") && app.onScreen("certificateFacts")->isVisible(), 15000);
        QCOMPARE(shown("certificateFingerprint"), after);
        QCOMPARE(shown("previousFingerprint"), before);
        QCOMPARE(shown("serviceMessage"),
                 allTranslations().text(QStringLiteral("servicePinMismatch")).arg(ServiceAddress::shortForm(first.base)));
        QVERIFY(!app.onScreen("useServiceButton")->isVisible());
        QVERIFY(!app.screenshot(QStringLiteral("service-changed-certificate")).isEmpty());
        compareTrustAndUse(first);
        // The service kept its accounts: the kept session signs in again.
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
    }
};

QTEST_MAIN(TestServiceJourney)
#include "tst_service_journey.moc"

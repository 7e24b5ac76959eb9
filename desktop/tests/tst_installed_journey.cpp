// The installed packages together, run by packaging/test-packages.sh: the
// client library unpacked from the brivane package (found through
// LD_LIBRARY_PATH, and checked to be that file) driven through a user's
// first minutes against the service unpacked from the brivane-server
// package and started as its unit starts it: choose this computer's
// service, compare its fingerprint with what the installed brivane-server
// printed and trust it, sign up, create a client. Not a ctest of its own:
// outside that script it has no installed service to talk to.

#include "app_harness.h"
#include "journey_steps.h"
#include "service_steps.h"

#include <QFile>

using namespace brivane;
using namespace brivane::testing;

namespace {
QString setting(const char *name)
{
    return qEnvironmentVariable(name);
}

// The path of the libApp this process mapped.
QString loadedApp()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int at = line.indexOf('/');
        if (at >= 0 && line.contains("/libApp.so"))
            return QString::fromLocal8Bit(line.mid(at));
    }
    return {};
}
} // namespace

class TestInstalledJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    JourneySteps steps{app};
    ServiceSteps service{app};

private Q_SLOTS:
    void cleanupTestCase() { app.tearDown(); }

    void chooseTrustSignUpAndAddAClient()
    {
        const QUrl base(setting("BRIVANE_INSTALLED_SERVICE"));
        const QString fingerprint = setting("BRIVANE_INSTALLED_FINGERPRINT");
        const QString root = setting("BRIVANE_INSTALLED_ROOT");
        QVERIFY2(base.isValid() && !fingerprint.isEmpty() && !root.isEmpty(),
                 "run by packaging/test-packages.sh, which names the installed service and root");
        QVERIFY2(loadedApp().startsWith(root), qPrintable(QStringLiteral("libApp came from ") + loadedApp()));

        // A first start on this machine: the build's address, nothing trusted.
        app.reset({{"seen", false}});
        Api::setInstance(std::make_unique<Api>(Api::defaultBaseUrl()));
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.clickNamed("changeServiceLink"));
        service.ask(base);
        service.compareTrustAndUse(fingerprint);
        service.signUp("installed@example.org");

        steps.addClientFromDashboard(QStringLiteral("Ada Lovelace"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(!AppHarness::findAll(app.currentScreen(), "clientCard").isEmpty(), 15000);
        QCOMPARE(AppHarness::findAll(app.currentScreen(), "clientCard").first()->property("title").toString(),
                 QStringLiteral("Ada Lovelace"));
        QCOMPARE(Api::instance().baseUrl(), base);
    }
};

QTEST_MAIN(TestInstalledJourney)
#include "tst_installed_journey.moc"

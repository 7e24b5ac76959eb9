// A first session from the keyboard alone against a real brivane-server
// (its own SQLite file, HTTPS with its own CA): the e-mail and password
// typed and sent with Enter, a client saved from its form with Enter, a
// project whose drop-downs are chosen by their arrow keys, and a client the
// service got from elsewhere shown after F5. No mouse event is sent.

#include "keyboard_steps.h"
#include "local_service.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/project_controller.h"
#include "model/project/client.h"

#include <QGuiApplication>

using namespace brivane;
using namespace brivane::testing;

class TestKeyboardJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;
    KeyboardSteps keys{app};

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        app.tearDown();
        QVERIFY(service.stop());
    }

    void signUpAndKeepRecordsWithTheKeyboardOnly()
    {
        app.reset({{"seen", false}});
        QVERIFY(service.pointApiHere());
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.settle());

        // Sign-up: the address, Enter; the password, Enter.
        QVERIFY(keys.tabTo("emailField"));
        keys.typeText(QStringLiteral("keys@example.org"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("signUpScreen"), 15000);
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("passwordField"));
        keys.typeText(QStringLiteral("secret-pass-1"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        QVERIFY(app.settle());

        // A client from the dashboard's quick action, saved with Enter.
        QVERIFY(keys.tabTo("addClientAction"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("clientNameField"));
        keys.typeText(QStringLiteral("Ada Lovelace"));
        QVERIFY(keys.tabTo("clientEmailField"));
        keys.typeText(QStringLiteral("ada@example.org"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("clientListScreen"), 15000);
        QTRY_COMPARE(keys.cardTitles("clientCard"), QStringList{"Ada Lovelace"});

        // A project: its drop-downs by their arrow keys, sent from the bar.
        keys.key(Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("addProjectAction"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("projectNameField"));
        keys.typeText(QStringLiteral("Engine"));
        QVERIFY(keys.tabTo("projectClientChoice"));
        keys.key(Qt::Key_Down);
        QVERIFY(keys.tabTo("projectContractChoice"));
        keys.key(Qt::Key_Down);
        QVERIFY(keys.tabTo("projectPriceField"));
        keys.typeText(QStringLiteral("40"));
        QTRY_VERIFY(app.find("dropdown", app.onScreen("projectCurrencyChoice"))->property("count").toInt() > 0);
        QVERIFY(keys.tabTo("projectCurrencyChoice"));
        keys.key(Qt::Key_Down);
        QVERIFY(keys.tabTo("formActionBarArea"));
        keys.key(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(Router::instance().currentRoute() != QLatin1String("/create_project"), true, 15000);
        QTRY_COMPARE(Get::find<ProjectController>()->projects().size(), std::size_t(1));

        // Elsewhere (another computer of the same account) a client is added;
        // F5 on the client list shows it.
        Router::instance().replaceAll(QStringLiteral("/dashboard"));
        Router::instance().push(QStringLiteral("/client_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        Client grace;
        grace.name = QStringLiteral("Grace Hopper");
        QVERIFY(QCoro::waitFor(Api::instance().createClient(grace)).ok());
        QCOMPARE(keys.cardTitles("clientCard"), QStringList{"Ada Lovelace"});
        keys.key(Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(keys.cardTitles("clientCard"), (QStringList{"Ada Lovelace", "Grace Hopper"}), 15000);
    }
};

QTEST_MAIN(TestKeyboardJourney)
#include "tst_keyboard_journey.moc"

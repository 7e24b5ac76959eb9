// A user's first session against a real brivane-server (its own temporary
// SQLite file, HTTPS with its own CA) through the real window: sign up,
// create a client and a project on screen, close the program, start it
// again and find both. The session comes back from the credential store;
// here the test platform's in-memory credential store stands for the
// system's, kept across the restart as the system's would be.

#include "app_harness.h"
#include "local_service.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace brivane;
using namespace brivane::testing;

// One server serves the whole run while the window is closed and started again. The records found
// after the restart therefore come from the server, not from anything the first window held.
class TestClientJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;

    Router &router() { return Router::instance(); }

    // Both starts call this just before startWindow(), so the window's first requests already go
    // to the local server.
    void pointAtServer() { QVERIFY(service.pointApiHere()); }

    QStringList titles(const QString &cardName)
    {
        QStringList out;
        for (QQuickItem *card : AppHarness::findAll(app.currentScreen(), cardName)) {
            // Hidden cards are skipped. The titles keep the order of the item tree, which is
            // enough here because each list holds one card.
            if (card->isVisible())
                out.append(card->property("title").toString());
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The window closes before the server stops, so it is not left talking to a server that
        // has gone.
        app.tearDown();
        QVERIFY(service.stop());
    }

    void signUpCreateRestartAndFindAgain()
    {
        app.reset({{"seen", false}});
        pointAtServer();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.type("emailField", "journey@example.org"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        // The steps that wait on the real server get 15 or 20 seconds instead of the 5 that
        // QTRY_COMPARE allows by default.
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("signUpScreen"), 15000);
        QVERIFY(app.type("passwordField", "secret-pass-1"));
        QVERIFY(app.clickNamed("signUpButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);

        // A client.
        QVERIFY(app.clickNamed("navigationItem1"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QVERIFY(app.clickNamed("addClientButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.type("clientNameField", "Grace Hopper"));
        QVERIFY(app.type("clientEmailField", "grace@example.org"));
        QVERIFY(app.clickNamed("formActionBar"));
        // titles() reads the current screen, so this match shows both that the form has closed and
        // that the new client is in the list.
        QTRY_COMPARE_WITH_TIMEOUT(titles("clientCard"), QStringList{"Grace Hopper"}, 15000);

        // A project for it.
        router().push(QStringLiteral("/project_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("projectListScreen"));
        QVERIFY(app.clickNamed("addProjectButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
        QVERIFY(app.type("projectNameField", "Compiler"));
        QVERIFY(app.choose("projectClientChoice", "Grace Hopper"));
        // The label comes from the translations, so the choice matches the text the dropdown
        // shows.
        QVERIFY(app.choose("projectContractChoice", allTranslations().text(QStringLiteral("hourly"))));
        QVERIFY(app.type("projectPriceField", "120"));
        // The currencies must have reached the dropdown before the next step. On an empty model,
        // value(0) would give an empty string and there would be nothing to choose.
        QTRY_VERIFY(app.find("dropdown", app.onScreen("projectCurrencyChoice"))->property("count").toInt() > 0);
        const QString symbol = app.find("dropdown", app.onScreen("projectCurrencyChoice"))
                                   ->property("model").toStringList().value(0);
        // The first currency offered is taken, so the test does not depend on which ones the
        // server lists.
        QVERIFY(app.choose("projectCurrencyChoice", symbol));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(titles("projectCard"), QStringList{"Compiler"}, 15000);

        app.restartProgram();
        pointAtServer();
        QVERIFY(app.startWindow());
        // Nothing is typed after the restart, so the dashboard can come only from the session
        // stored before it.
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        router().push(QStringLiteral("/client_list"));
        QTRY_COMPARE_WITH_TIMEOUT(titles("clientCard"), QStringList{"Grace Hopper"}, 15000);
        // The wait above has shown that a card exists, which first() needs. The count is retried
        // because the projects may arrive after the clients.
        QTRY_COMPARE(AppHarness::findAll(app.currentScreen(), "clientCard").first()->property("subtitle").toString(),
                     QStringLiteral("1 projects"));
        router().push(QStringLiteral("/project_list"));
        QTRY_COMPARE_WITH_TIMEOUT(titles("projectCard"), QStringList{"Compiler"}, 15000);
        QVERIFY(!app.screenshot("journey-after-restart").isEmpty());
    }
};

QTEST_MAIN(TestClientJourney)
#include "tst_client_journey.moc"

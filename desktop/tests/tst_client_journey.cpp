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

class TestClientJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;

    Router &router() { return Router::instance(); }

    void pointAtServer() { QVERIFY(service.pointApiHere()); }

    static QQuickItem *withText(QQuickItem *root, const QString &text)
    {
        if (!root)
            return nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->property("text").toString() == text)
                return child;
            if (QQuickItem *found = withText(child, text))
                return found;
        }
        return nullptr;
    }

    bool choose(const QString &dropdown, const QString &item)
    {
        if (!app.click(app.find(QStringLiteral("dropdown"), app.onScreen(dropdown))))
            return false;
        if (!QTest::qWaitFor([&] { return withText(app.view->contentItem(), item) != nullptr; }, 3000))
            return false;
        app.settle();
        return app.click(withText(app.view->contentItem(), item));
    }

    QStringList titles(const QString &cardName)
    {
        QStringList out;
        for (QQuickItem *card : AppHarness::findAll(app.currentScreen(), cardName)) {
            if (card->isVisible())
                out.append(card->property("title").toString());
        }
        return out;
    }

    // What closing and starting the program again leaves: the preference
    // and credential stores of the machine, nothing in memory.
    void restartProgram()
    {
        app.engine.reset();
        app.view.reset();
        Router::instance().clear();
        QuickDialogPresenter::instance().closeAll();
        ControllerRegistry::instance().reset();
        AppRouter::rebuild();
        PreferenceStore::instance().resetForTests();
        allTranslations().resetForTests();
        startUpFlags() = StartUpFlags{};
        pointAtServer();
    }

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

    void signUpCreateRestartAndFindAgain()
    {
        app.reset({{"seen", false}});
        pointAtServer();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.type("emailField", "journey@example.org"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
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
        QTRY_COMPARE_WITH_TIMEOUT(titles("clientCard"), QStringList{"Grace Hopper"}, 15000);

        // A project for it.
        router().push(QStringLiteral("/project_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("projectListScreen"));
        QVERIFY(app.clickNamed("addProjectButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
        QVERIFY(app.type("projectNameField", "Compiler"));
        QVERIFY(choose("projectClientChoice", "Grace Hopper"));
        QVERIFY(choose("projectContractChoice", allTranslations().text(QStringLiteral("hourly"))));
        QVERIFY(app.type("projectPriceField", "120"));
        QTRY_VERIFY(app.find("dropdown", app.onScreen("projectCurrencyChoice"))->property("count").toInt() > 0);
        const QString symbol = app.find("dropdown", app.onScreen("projectCurrencyChoice"))
                                   ->property("model").toStringList().value(0);
        QVERIFY(choose("projectCurrencyChoice", symbol));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(titles("projectCard"), QStringList{"Compiler"}, 15000);

        restartProgram();
        QVERIFY(app.startWindow());
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        router().push(QStringLiteral("/client_list"));
        QTRY_COMPARE_WITH_TIMEOUT(titles("clientCard"), QStringList{"Grace Hopper"}, 15000);
        QTRY_COMPARE(AppHarness::findAll(app.currentScreen(), "clientCard").first()->property("subtitle").toString(),
                     QStringLiteral("1 projects"));
        router().push(QStringLiteral("/project_list"));
        QTRY_COMPARE_WITH_TIMEOUT(titles("projectCard"), QStringList{"Compiler"}, 15000);
        QVERIFY(!app.screenshot("journey-after-restart").isEmpty());
    }
};

QTEST_MAIN(TestClientJourney)
#include "tst_client_journey.moc"

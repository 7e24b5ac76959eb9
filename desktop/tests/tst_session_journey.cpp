// Two accounts on one machine, against a real brivane-server (its own
// temporary SQLite file, HTTPS with its own CA), through the real window.
// The first signs up and fills its account: a client, a project, a
// transaction, a stored work log, a search typed in the client list and a
// track left running. It signs out and a second account signs up: nothing of
// the first may be anywhere the screens can reach (the lists, the
// dashboard's figures and charts, the list screens, the tracker and its
// project picker). The second account then deletes itself, and what it had
// leaves memory with it, before the farewell is even read.
//
// The tracker runs on a clock the test moves (starting at the real time, so
// the service's and the program's "today" agree); everything else is real.

#include "app_harness.h"
#include "controllers/client_page_controller.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/log_page_controller.h"
#include "controllers/track_recovery.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "fake_tracker_clock.h"
#include "local_service.h"

#include <QApplication>

using namespace brivane;
using namespace brivane::testing;

class TestSessionJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;
    FakeTrackerClock clock;

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

    QString textOf(const QString &name, QQuickItem *in = nullptr)
    {
        QQuickItem *item = in ? app.find(name, in) : app.onScreen(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    QString smallCard(const char *card) { return textOf(QStringLiteral("smallCardValue"), app.onScreen(card)); }

    int shownCards(const QString &name)
    {
        int count = 0;
        for (QQuickItem *card : AppHarness::findAll(app.currentScreen(), name))
            count += card->isVisible() ? 1 : 0;
        return count;
    }

    // The values a bar set of the dashboard's charts draws (see the money
    // journey: the series hang off the chart, not off the item tree).
    QVariantList barValues(const char *chartName, const char *setName)
    {
        QQuickItem *charts = app.onScreen(QStringLiteral("dashboardCharts"));
        QObject *chart = charts ? AppHarness::findItem(charts, QLatin1String(chartName), false) : nullptr;
        if (!chart)
            return {QStringLiteral("<no %1>").arg(QLatin1String(chartName))};
        for (int s = 0; s < chart->property("count").toInt(); ++s) {
            QObject *series = objectAt(chart, "series(int)", s);
            for (int b = 0; series && b < series->property("count").toInt(); ++b) {
                QObject *set = objectAt(series, "at(int)", b);
                if (set && set->objectName() == QLatin1String(setName))
                    return set->property("values").toList();
            }
        }
        return {QStringLiteral("<no %1>").arg(QLatin1String(setName))};
    }

    static QObject *objectAt(QObject *owner, const char *signature, int index)
    {
        const int at = owner->metaObject()->indexOfMethod(signature);
        if (at < 0)
            return nullptr;
        const QMetaMethod method = owner->metaObject()->method(at);
        QObject *out = nullptr;
        method.invoke(owner, QGenericReturnArgument(method.typeName(), &out), Q_ARG(int, index));
        return out;
    }

    static double sumOf(const QVariantList &values)
    {
        double sum = 0;
        for (const QVariant &value : values)
            sum += value.toDouble();
        return sum;
    }

    void signUp(const QString &email, const QString &password)
    {
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("emailField", email));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("signUpScreen"), 15000);
        QVERIFY(app.settle());
        // Nothing typed earlier, for anyone, waits in the password field.
        QCOMPARE(textOf("textField", app.onScreen("passwordField")), QString());
        QVERIFY(app.type("passwordField", password));
        QVERIFY(app.clickNamed("signUpButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        QVERIFY(app.settle());
    }

    void backToDashboard()
    {
        clock.current = std::max(clock.current, QDateTime::currentDateTime());
        router().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(app.settle());
    }

    void openFromMenu(int item, const char *screen)
    {
        QVERIFY(app.clickNamed(QStringLiteral("navigationItem%1").arg(item)));
        QTRY_COMPARE(app.screenName(), QLatin1String(screen));
        QVERIFY(app.settle());
    }

    void signOutFromSettings()
    {
        openFromMenu(4, "settingsScreen");
        QVERIFY(app.clickNamed("logoutButton"));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
    }

    // The first account's day: every kind of record, a search typed and a
    // track left running.
    void fillFirstAccount(QString *symbol)
    {
        QTRY_VERIFY_WITH_TIMEOUT(textOf("balanceText").endsWith(QStringLiteral("0.0")), 15000);
        *symbol = textOf("balanceText").chopped(3);

        QVERIFY(app.revealAndClick(app.onScreen("addClientAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("clientNameField", "Grace Hopper"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute() != QLatin1String("/create_client"), true, 15000);
        backToDashboard();

        QVERIFY(app.revealAndClick(app.onScreen("addProjectAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("projectNameField", "Compiler"));
        QVERIFY(app.choose("projectClientChoice", "Grace Hopper"));
        QVERIFY(app.choose("projectContractChoice", t("hourly")));
        QVERIFY(app.type("projectPriceField", "120"));
        QTRY_VERIFY(app.find("dropdown", app.onScreen("projectCurrencyChoice"))->property("count").toInt() > 0);
        QVERIFY(app.choose("projectCurrencyChoice", *symbol));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute() != QLatin1String("/create_project"), true, 15000);

        router().push(QStringLiteral("/transaction_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.clickNamed("addTransactionButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createTransactionScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("titleField", "Compiler milestone"));
        QVERIFY(app.type("priceField", "1000"));
        QVERIFY(app.choose("typeDropdown", t("income")));
        QVERIFY(app.choose("statusDropdown", t("paid")));
        QVERIFY(app.choose("projectDropdown", QStringLiteral("Compiler")));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("transactionListScreen"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(shownCards(QStringLiteral("transactionCard")), 1, 15000);

        // A stored work log: the tracker past its first synchronisation,
        // finished from the dashboard's card.
        backToDashboard();
        auto *tracker = Get::find<LogPageController>();
        QVERIFY(app.revealAndClick(app.onScreen("trackerAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.choose("projectDropdown", QStringLiteral("Compiler")));
        QVERIFY(app.clickNamed("startLogButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        for (int second = 0; second < 121; ++second)
            clock.advance(1);
        QTRY_VERIFY_WITH_TIMEOUT(tracker->logObject() && tracker->logObject()->id
                                     && *tracker->logObject()->id != kPlaceholderId,
                                 15000);
        backToDashboard();
        QQuickItem *card = app.onScreen("dashboardTimerWidget");
        QTRY_VERIFY(card->isVisible());
        QVERIFY(app.revealAndClick(app.find("cardFinishButton", card)));
        QTRY_VERIFY_WITH_TIMEOUT(!tracker->logStartTracking(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(Get::find<LogController>()->logs().size(), std::size_t(1), 15000);

        // A second track, left running with a note.
        QVERIFY(app.revealAndClick(app.onScreen("trackerAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.choose("projectDropdown", QStringLiteral("Compiler")));
        QVERIFY(app.clickNamed("startLogButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        tracker->titleController()->setText(QStringLiteral("Parser work"));
        clock.advance(30);
        QVERIFY(tracker->startTracking());

        // A search typed in the client list.
        backToDashboard();
        openFromMenu(1, "clientListScreen");
        QQuickItem *search = app.find("searchText", app.onScreen("clientSearch"));
        QVERIFY(search);
        search->forceActiveFocus();
        for (const char ch : QByteArrayLiteral("Grace"))
            QTest::keyClick(app.view.get(), ch);
        QTRY_COMPARE(Get::find<ClientPageController>()->searchInput()->text(), QStringLiteral("Grace"));
        QCOMPARE(shownCards(QStringLiteral("clientCard")), 1);

        backToDashboard();
        QTRY_COMPARE(smallCard("projectsCard"), QStringLiteral("1"));
        QTRY_COMPARE(smallCard("clientsCard"), QStringLiteral("1"));
        QTRY_COMPARE(smallCard("transactionsCard"), QStringLiteral("1"));
        QTRY_COMPARE(textOf("balanceText"), *symbol + QStringLiteral("1000.0"));
        QCOMPARE(Get::find<DashboardPageController>()->totalLogs(), QStringLiteral("02"));
        QVERIFY(app.onScreen("dashboardTimerWidget")->isVisible());
    }

    // Nothing of the first account anywhere the screens reach.
    void expectNothingOfTheFirst(const QString &symbol, qint64 secondId)
    {
        auto *clients = Get::find<ClientController>();
        auto *projects = Get::find<ProjectController>();
        auto *transactions = Get::find<TransactionController>();
        auto *logs = Get::find<LogController>();
        auto *tracker = Get::find<LogPageController>();
        auto *recovery = Get::find<TrackRecoveryController>();
        auto *clientPage = Get::find<ClientPageController>();

        // The lists of the data controllers (answered by the service for
        // the second account: empty).
        QTRY_VERIFY_WITH_TIMEOUT(Api::instance().requestsUnderway() == 0, 15000);
        AppHarness::drainEvents();
        QVERIFY(clients->clients().empty());
        QVERIFY(projects->projects().empty());
        QVERIFY(transactions->transactions().empty());
        QVERIFY(transactions->clientTransactions().empty());
        QVERIFY(logs->logs().empty());

        // The tracker: no track, no picked project, no note; nothing offered
        // back from a journal.
        QVERIFY(!tracker->logStartTracking());
        QVERIFY(!tracker->startTracking());
        QVERIFY(!tracker->project());
        QCOMPARE(tracker->elapsedSeconds(), qint64(0));
        QCOMPARE(tracker->titleController()->text(), QString());
        QVERIFY(tracker->projectItems().isEmpty());
        QVERIFY(!recovery->pending());
        QVERIFY(!recovery->journal().read(secondId));
        QVERIFY(!app.find("dialogBackdrop"));

        // The client page's typed search and opened client.
        QCOMPARE(clientPage->searchInput()->text(), QString());
        QVERIFY(!clientPage->targetClient());

        // The dashboard: every figure and chart at zero, no timer card.
        QTRY_COMPARE(smallCard("projectsCard"), QStringLiteral("0"));
        QCOMPARE(smallCard("clientsCard"), QStringLiteral("0"));
        QCOMPARE(smallCard("transactionsCard"), QStringLiteral("0"));
        QTRY_COMPARE(textOf("balanceText"), symbol + QStringLiteral("0.0"));
        auto *dashboard = Get::find<DashboardPageController>();
        QCOMPARE(dashboard->totalLogs(), QStringLiteral("00"));
        QCOMPARE(dashboard->lastSevenDaysLogs(), QStringLiteral("00"));
        QVERIFY(dashboard->owed().isEmpty());
        QCOMPARE(smallCard("lastSevenDaysCard"), t("minutesCount").replace(QStringLiteral("%1"), QStringLiteral("00")));
        QVERIFY(!app.onScreen("dashboardTimerWidget")->isVisible());
        QTRY_VERIFY(app.onScreen("dashboardCharts"));
        QTRY_COMPARE(barValues("monthlyFlowChart", "incomeSet").size(), 12);
        QCOMPARE(sumOf(barValues("monthlyFlowChart", "incomeSet")), 0.0);
        QCOMPARE(sumOf(barValues("monthlyFlowChart", "outcomeSet")), 0.0);
        QCOMPARE(sumOf(barValues("weeklyHoursChart", "hoursSet")), 0.0);
        QVERIFY(!app.screenshot("journey-session-02-second-account-dashboard-en").isEmpty());

        // The list screens.
        openFromMenu(1, "clientListScreen");
        QCOMPARE(textOf("searchText", app.onScreen("clientSearch")), QString());
        QCOMPARE(shownCards(QStringLiteral("clientCard")), 0);
        backToDashboard();
        openFromMenu(2, "projectListScreen");
        QCOMPARE(shownCards(QStringLiteral("projectCard")), 0);
        backToDashboard();
        openFromMenu(3, "transactionListScreen");
        QCOMPARE(shownCards(QStringLiteral("transactionCard")), 0);
        QVERIFY(app.onScreen("emptyTransactions")->isVisible());
        QVERIFY(!app.screenshot("journey-session-03-second-account-transactions-en").isEmpty());
        backToDashboard();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
        clock.current = QDateTime::currentDateTime();
        TrackerClock::setInstance(&clock);
    }

    void cleanupTestCase()
    {
        app.tearDown();
        TrackerClock::setInstance(nullptr);
        QVERIFY(service.stop());
    }

    void theNextAccountFindsNothingOfThePrevious()
    {
        app.reset({{"seen", false}});
        QVERIFY(service.pointApiHere());
        QVERIFY(app.startWindow());
        signUp(QStringLiteral("first.account@example.org"), QStringLiteral("first-pass-1"));
        QString symbol;
        fillFirstAccount(&symbol);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!app.screenshot("journey-session-01-first-account-dashboard-en").isEmpty());

        signOutFromSettings();
        signUp(QStringLiteral("second.account@example.org"), QStringLiteral("second-pass-2"));
        auto *session = Get::find<CoreAuthController>();
        QVERIFY(session->getUser() && session->getUser()->id);
        const qint64 secondId = *session->getUser()->id;
        expectNothingOfTheFirst(symbol, secondId);
        if (QTest::currentTestFailed())
            return;

        // In Turkish too, on a small window, the second account's dashboard
        // is an empty start.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        app.view->resize(800, 600);
        QVERIFY(app.settle());
        QVERIFY(!app.screenshot("journey-session-04-second-account-dashboard-tr-small").isEmpty());
        app.view->resize(1600, 1000);
        QVERIFY(app.settle());
        QVERIFY(!app.screenshot("journey-session-05-second-account-dashboard-tr-large").isEmpty());
        app.view->resize(1280, 800);
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));

        // The second account makes a client, then deletes itself: the client
        // has left memory by the time the farewell is shown.
        QVERIFY(app.revealAndClick(app.onScreen("addClientAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("clientNameField", "Ada Lovelace"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE_WITH_TIMEOUT(Get::find<ClientController>()->clients().size(), std::size_t(1), 15000);
        backToDashboard();
        openFromMenu(4, "settingsScreen");
        QVERIFY(app.click(app.onScreen("settingsTile_delete")));
        QTRY_COMPARE(textOf("dialogTitle"), t("deleteAccount"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("dialogMessage"), t("successfullyDeleted"), 15000);
        QVERIFY(Get::find<ClientController>()->clients().empty());
        QVERIFY(!session->getUser());
        QCOMPARE(router().routes(), QStringList{"/auth"});
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QCOMPARE(app.screenName(), QStringLiteral("authScreen"));
    }
};

QTEST_MAIN(TestSessionJourney)
#include "tst_session_journey.moc"

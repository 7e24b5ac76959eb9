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
#include "journey_steps.h"
#include "controllers/client_page_controller.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/log_page_controller.h"
#include "tracker/track_recovery.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "fake_tracker_clock.h"
#include "local_service.h"

#include <QGuiApplication>

using namespace brivane;
using namespace brivane::testing;

class TestSessionJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;
    FakeTrackerClock clock;

    JourneySteps steps{app, [this] { clock.current = std::max(clock.current, QDateTime::currentDateTime()); }};

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return JourneySteps::t(key); }

    // The first account's day: every kind of record, a search typed and a
    // track left running.
    void fillFirstAccount(QString *symbol)
    {
        QTRY_VERIFY_WITH_TIMEOUT(steps.textOf("balanceText").endsWith(QStringLiteral("0.0")), 15000);
        *symbol = steps.textOf("balanceText").chopped(3);

        steps.addClientFromDashboard(QStringLiteral("Grace Hopper"));
        steps.backToDashboard();
        steps.addHourlyProjectFromDashboard(QStringLiteral("Compiler"), QStringLiteral("Grace Hopper"),
                                            QStringLiteral("120"), *symbol);
        steps.enterTransaction(QStringLiteral("Compiler milestone"), QStringLiteral("1000"), t("income"),
                               QStringLiteral("Compiler"));
        QTRY_COMPARE_WITH_TIMEOUT(steps.shownCards(QStringLiteral("transactionCard")), 1, 15000);

        // A stored work log: the tracker past its first synchronisation,
        // finished from the dashboard's card.
        steps.backToDashboard();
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
        steps.backToDashboard();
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
        steps.backToDashboard();
        steps.openFromMenu(1, "clientListScreen");
        QQuickItem *search = app.find("searchText", app.onScreen("clientSearch"));
        QVERIFY(search);
        search->forceActiveFocus();
        for (const char ch : QByteArrayLiteral("Grace"))
            QTest::keyClick(app.view.get(), ch);
        QTRY_COMPARE(Get::find<ClientPageController>()->searchInput()->text(), QStringLiteral("Grace"));
        QCOMPARE(steps.shownCards(QStringLiteral("clientCard")), 1);

        steps.backToDashboard();
        QTRY_COMPARE(steps.smallCard("projectsCard"), QStringLiteral("1"));
        QTRY_COMPARE(steps.smallCard("clientsCard"), QStringLiteral("1"));
        QTRY_COMPARE(steps.smallCard("transactionsCard"), QStringLiteral("1"));
        QTRY_COMPARE(steps.textOf("balanceText"), *symbol + QStringLiteral("1000.0"));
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
        QTRY_COMPARE(steps.smallCard("projectsCard"), QStringLiteral("0"));
        QCOMPARE(steps.smallCard("clientsCard"), QStringLiteral("0"));
        QCOMPARE(steps.smallCard("transactionsCard"), QStringLiteral("0"));
        QTRY_COMPARE(steps.textOf("balanceText"), symbol + QStringLiteral("0.0"));
        auto *dashboard = Get::find<DashboardPageController>();
        QCOMPARE(dashboard->totalLogs(), QStringLiteral("00"));
        QCOMPARE(dashboard->lastSevenDaysLogs(), QStringLiteral("00"));
        QVERIFY(dashboard->owed().isEmpty());
        QCOMPARE(steps.smallCard("lastSevenDaysCard"), t("minutesCount").replace(QStringLiteral("%1"), QStringLiteral("00")));
        QVERIFY(!app.onScreen("dashboardTimerWidget")->isVisible());
        QTRY_VERIFY(app.onScreen("dashboardCharts"));
        QTRY_COMPARE(steps.barValues("monthlyFlowChart", "incomeSet").size(), 12);
        QCOMPARE(steps.sumOf(steps.barValues("monthlyFlowChart", "incomeSet")), 0.0);
        QCOMPARE(steps.sumOf(steps.barValues("monthlyFlowChart", "outcomeSet")), 0.0);
        QCOMPARE(steps.sumOf(steps.barValues("weeklyHoursChart", "hoursSet")), 0.0);
        QVERIFY(!app.screenshot("journey-session-02-second-account-dashboard-en").isEmpty());

        // The list screens.
        steps.openFromMenu(1, "clientListScreen");
        QCOMPARE(steps.textOf("searchText", app.onScreen("clientSearch")), QString());
        QCOMPARE(steps.shownCards(QStringLiteral("clientCard")), 0);
        steps.backToDashboard();
        steps.openFromMenu(2, "projectListScreen");
        QCOMPARE(steps.shownCards(QStringLiteral("projectCard")), 0);
        steps.backToDashboard();
        steps.openFromMenu(3, "transactionListScreen");
        QCOMPARE(steps.shownCards(QStringLiteral("transactionCard")), 0);
        QVERIFY(app.onScreen("emptyTransactions")->isVisible());
        QVERIFY(!app.screenshot("journey-session-03-second-account-transactions-en").isEmpty());
        steps.backToDashboard();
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
        steps.signUp(QStringLiteral("first.account@example.org"), QStringLiteral("first-pass-1"));
        QString symbol;
        fillFirstAccount(&symbol);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!app.screenshot("journey-session-01-first-account-dashboard-en").isEmpty());

        steps.signOutFromSettings();
        steps.signUp(QStringLiteral("second.account@example.org"), QStringLiteral("second-pass-2"));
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
        steps.addClientFromDashboard(QStringLiteral("Ada Lovelace"));
        QTRY_COMPARE_WITH_TIMEOUT(Get::find<ClientController>()->clients().size(), std::size_t(1), 15000);
        steps.backToDashboard();
        steps.openFromMenu(4, "settingsScreen");
        QVERIFY(app.click(app.onScreen("settingsTile_delete")));
        QTRY_COMPARE(steps.textOf("dialogTitle"), t("deleteAccount"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE_WITH_TIMEOUT(steps.textOf("dialogMessage"), t("successfullyDeleted"), 15000);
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

// A freelancer's working day against a real brivane-server (its own
// temporary SQLite file, HTTPS with its own CA), through the real window:
// sign up, create a client and a project, enter an income and an outcome,
// run the tracker past its first synchronisation and finish it from the
// dashboard's card, and see the balance, the counts and the charts follow.
// A restart then shows that all of it was stored by the service.
//
// The tracker runs on a clock the test moves (starting at the real time, so
// the service's and the program's "today" agree); everything else is real.

#include "app_harness.h"
#include "journey_steps.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/log_page_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "fake_tracker_clock.h"
#include "local_service.h"

#include <QGuiApplication>

using namespace brivane;
using namespace brivane::testing;

class TestMoneyJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;
    FakeTrackerClock clock;

    // Forms date what they save by the wall clock: the dashboard's clock
    // must not lag behind it, or a saving would lie in its future.
    JourneySteps steps{app, [this] { clock.current = std::max(clock.current, QDateTime::currentDateTime()); }};

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return JourneySteps::t(key); }

    // A paid transaction of the journey's project, first in the list once
    // it is stored.
    void enterTransaction(const QString &title, const QString &price, const QString &type)
    {
        steps.enterTransaction(title, price, type, QStringLiteral("Compiler"));
        QTRY_COMPARE_WITH_TIMEOUT(steps.cards(QStringLiteral("transactionCard")).value(0)
                                      ? steps.cards(QStringLiteral("transactionCard")).first()->property("title").toString()
                                      : QString(),
                                  title, 15000);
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

    void aWorkingDayFromSignUpToTheDashboard()
    {
        app.reset({{"seen", false}});
        QVERIFY(service.pointApiHere());
        QVERIFY(app.startWindow());
        steps.signUp(QStringLiteral("money.journey@example.org"), QStringLiteral("secret-pass-1"));
        if (QTest::currentTestFailed())
            return;

        // An empty account: nothing earned, nothing counted, flat charts.
        QTRY_VERIFY_WITH_TIMEOUT(steps.textOf("balanceText").endsWith(QStringLiteral("0.0")), 15000);
        const QString symbol = steps.textOf("balanceText").chopped(3);
        QCOMPARE(steps.textOf("balanceText"), symbol + QStringLiteral("0.0"));
        QCOMPARE(steps.smallCard("projectsCard"), QStringLiteral("0"));
        QCOMPARE(steps.smallCard("transactionsCard"), QStringLiteral("0"));
        QTRY_VERIFY(app.onScreen("dashboardCharts"));
        QTRY_COMPARE(steps.barValues("monthlyFlowChart", "incomeSet").size(), 12);
        QCOMPARE(steps.barValues("monthlyFlowChart", "incomeSet").value(11).toDouble(), 0.0);
        QCOMPARE(steps.barValues("weeklyHoursChart", "hoursSet").size(), 12);
        QVERIFY(!app.screenshot("journey-money-01-empty-dashboard-en").isEmpty());

        // A client and a project, from the dashboard's quick actions.
        steps.addClientFromDashboard(QStringLiteral("Grace Hopper"));
        steps.backToDashboard();
        steps.addHourlyProjectFromDashboard(QStringLiteral("Compiler"), QStringLiteral("Grace Hopper"),
                                            QStringLiteral("120"), symbol);

        // An income and an outcome, both paid, in the dashboard's currency.
        enterTransaction(QStringLiteral("Compiler milestone"), QStringLiteral("1000"), t("income"));
        enterTransaction(QStringLiteral("Build server"), QStringLiteral("250"), t("outcome"));
        const QList<QQuickItem *> listed = steps.cards(QStringLiteral("transactionCard"));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0]->property("priceText").toString(), QStringLiteral("-") + symbol + QStringLiteral("250"));
        QCOMPARE(listed[1]->property("priceText").toString(), symbol + QStringLiteral("1000"));

        steps.backToDashboard();
        QTRY_COMPARE(steps.textOf("balanceText"), symbol + QStringLiteral("750.0"));
        QCOMPARE(steps.smallCard("projectsCard"), QStringLiteral("1"));
        QCOMPARE(steps.smallCard("clientsCard"), QStringLiteral("1"));
        QCOMPARE(steps.smallCard("transactionsCard"), QStringLiteral("2"));
        QTRY_COMPARE(steps.barValues("monthlyFlowChart", "incomeSet").value(11).toDouble(), 1000.0);
        QCOMPARE(steps.barValues("monthlyFlowChart", "outcomeSet").value(11).toDouble(), 250.0);

        // The tracker: picked from the dashboard, past the first
        // synchronisation (the log is created on the service), then finished
        // from the dashboard's card.
        QVERIFY(app.revealAndClick(app.onScreen("trackerAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.choose("projectDropdown", QStringLiteral("Compiler")));
        QVERIFY(app.clickNamed("startLogButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        auto *tracker = Get::find<LogPageController>();
        auto *logs = Get::find<LogController>();
        QVERIFY(tracker->startTracking());
        for (int second = 0; second < 61; ++second)
            clock.advance(1);
        // Stored: the service's id has replaced the placeholder.
        QTRY_VERIFY_WITH_TIMEOUT(tracker->logObject() && tracker->logObject()->id
                                     && *tracker->logObject()->id != kPlaceholderId,
                                 15000);
        const qint64 logId = *tracker->logObject()->id;
        QTRY_COMPARE_WITH_TIMEOUT(logs->logs().size(), std::size_t(1), 15000);
        QCOMPARE(logs->logs().front()->id, logId);
        QCOMPARE(steps.textOf("timerText", app.onScreen("trackerTimer")), QStringLiteral("01:01"));
        QVERIFY(!app.screenshot("journey-money-02-tracker-synchronised-en").isEmpty());
        clock.advance(119); // 3 minutes in all

        steps.backToDashboard();
        QQuickItem *card = app.onScreen("dashboardTimerWidget");
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(steps.textOf("timerText", app.find("cardTimer", card)), QStringLiteral("03:00"));
        QVERIFY(!app.screenshot("journey-money-03-dashboard-timer-en").isEmpty());
        QVERIFY(app.revealAndClick(app.find("cardFinishButton", card)));
        QTRY_VERIFY_WITH_TIMEOUT(!tracker->logStartTracking(), 15000);
        QTRY_VERIFY(!app.onScreen("dashboardTimerWidget")->isVisible());
        const auto storedSeconds = [&] {
            for (const auto &log : logs->logs())
                if (log && log->id == logId)
                    return log->second.value_or(0);
            return qint64(-1);
        };
        QTRY_COMPARE_WITH_TIMEOUT(storedSeconds(), qint64(180), 15000);
        QCOMPARE(logs->logs().size(), std::size_t(1));

        QTRY_COMPARE(steps.smallCard("lastSevenDaysCard"), t("minutesCount").replace(QStringLiteral("%1"), QStringLiteral("03")));
        QCOMPARE(Get::find<DashboardPageController>()->totalLogs(), QStringLiteral("03"));
        // Three minutes, drawn to a tenth of an hour.
        QTRY_COMPARE(steps.barValues("weeklyHoursChart", "hoursSet").value(11).toDouble(), 0.1);
        QCOMPARE(steps.textOf("balanceText"), symbol + QStringLiteral("750.0"));
        QVERIFY(app.reveal(app.onScreen("dashboardCharts")));
        QVERIFY(!app.screenshot("journey-money-04-dashboard-after-en").isEmpty());

        // Closed and opened again: what the dashboard shows is what the
        // service stored.
        app.restartProgram();
        QVERIFY(service.pointApiHere());
        QVERIFY(app.startWindow());
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("dashboardScreen"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(steps.smallCard("transactionsCard"), QStringLiteral("2"), 15000);
        QTRY_COMPARE(steps.textOf("balanceText"), symbol + QStringLiteral("750.0"));
        QTRY_COMPARE(steps.smallCard("lastSevenDaysCard"), t("minutesCount").replace(QStringLiteral("%1"), QStringLiteral("03")));
        QTRY_VERIFY(app.onScreen("dashboardCharts"));
        QTRY_COMPARE(steps.barValues("monthlyFlowChart", "incomeSet").value(11).toDouble(), 1000.0);
        QCOMPARE(steps.barValues("monthlyFlowChart", "outcomeSet").value(11).toDouble(), 250.0);
        QCOMPARE(steps.barValues("weeklyHoursChart", "hoursSet").value(11).toDouble(), 0.1);
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        QVERIFY(app.reveal(app.onScreen("dashboardCharts")));
        QVERIFY(!app.screenshot("journey-money-05-dashboard-after-restart-tr").isEmpty());
    }
};

QTEST_MAIN(TestMoneyJourney)
#include "tst_money_journey.moc"

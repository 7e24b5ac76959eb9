/*
 * Checks the figures the dashboard controller computes: the balance text for a currency and a
 * period, the counts, and the buttons that step through both choices. The balance arithmetic is
 * tested through the static balanceText with a fixed time. The other tests start the core, open
 * the route and check that the live controller follows the example data, the transaction model and
 * the service's answers.
 */
#include "controller_fixture.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/log_page_controller.h"

#include <QSignalSpy>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// A fixed present handed to balanceText, so rows can lie a second on either side of a period's
// start. Tests on the live controller date their records with the current time instead.
const QDateTime kNow(QDate(2024, 6, 15), QTime(12, 0));

// The id and the symbol are set separately, so that two currencies can share a symbol and differ
// in id.
Currency money(qint64 id, const QString &symbol)
{
    Currency c;
    c.id = id;
    c.symbols = symbol;
    c.name = symbol;
    return c;
}

// The sign of the price picks the type: below zero is an outcome, anything else an income. The
// default date, a day before kNow, lies inside every period the rows use. Despite the name, the
// status can be set to pending or canceled.
RecordPtr<TransactionObject> paid(double price, const QString &symbol = QStringLiteral("$"), qint64 currencyId = 1,
                                  QDateTime date = kNow.addDays(-1),
                                  TransactionStatus status = TransactionStatus::paid)
{
    auto t = std::make_shared<TransactionObject>();
    t->price = price;
    t->type = price < 0 ? IncomeType::outcome : IncomeType::income;
    t->status = status;
    t->currency = money(currencyId, symbol);
    t->date = date;
    return t;
}
} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT
    ControllerFixture f;

    // The core has to be started first, as every caller does. Opening the route comes before
    // asking for the controller.
    DashboardPageController *openDashboard()
    {
        Router::instance().start(QStringLiteral("/dashboard"));
        return Get::find<DashboardPageController>();
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Example mode brings its own records, so no answers are queued and nobody signs in. The
    // numbers are those of that sample data and change with it.
    void sampleBalanceCountsOnlyThePaidIncome()
    {
        f.startCore();
        f.enterExampleMode();
        auto *dashboard = openDashboard();
        QCOMPARE(dashboard->balanceCurrency()->symbols, QStringLiteral("$"));
        QCOMPARE(dashboard->balanceString(), QStringLiteral("$3800.0"));
        QCOMPARE(dashboard->totalLogs(), QStringLiteral("254"));
        QCOMPARE(dashboard->activeProjectCount(), 2);
        QCOMPARE(dashboard->clientCount(), 3);
        QCOMPARE(dashboard->transactionCount(), 2);
        // The tracker shares the dashboard's route.
        QVERIFY(Get::find<LogPageController>());
    }

    void balance_data()
    {
        QTest::addColumn<RecordList<TransactionObject>>("transactions");
        QTest::addColumn<int>("reportDay");
        QTest::addColumn<QString>("text");
        // -500 + 200 = -300. The minus sign and a space stand before the symbol, and the amount
        // follows without its sign.
        QTest::newRow("paid outcome 500, paid income 200") << RecordList<TransactionObject>{paid(-500), paid(200)} << 30
                                                           << "- $300.0";
        QTest::newRow("nothing") << RecordList<TransactionObject>{} << 30 << "$0.0";
        QTest::newRow("fraction") << RecordList<TransactionObject>{paid(12.5)} << 30 << "$12.5";
        // Only the paid 100 counts; with the other two the sum would be 130.
        QTest::newRow("pending and canceled never count")
            << RecordList<TransactionObject>{paid(100),
                                             paid(-40, QStringLiteral("$"), 1, kNow.addDays(-1), TransactionStatus::pending),
                                             paid(70, QStringLiteral("$"), 1, kNow.addDays(-1), TransactionStatus::canceled)}
            << 30 << "$100.0";
        // Currencies are matched by symbol, not by id: the 7 with id 9 is also in "$" and makes
        // 107, while the € amount is left out and not converted.
        QTest::newRow("other symbol left out, same symbol counted")
            << RecordList<TransactionObject>{paid(100), paid(5, QStringLiteral("€"), 2), paid(7, QStringLiteral("$"), 9)}
            << 30 << "$107.0";
        // The start of the period is exclusive: a record exactly seven days old is out, one a
        // second younger is in.
        QTest::newRow("exactly at the period start does not count")
            << RecordList<TransactionObject>{paid(100, QStringLiteral("$"), 1, kNow.addDays(-7)),
                                             paid(1, QStringLiteral("$"), 1, kNow.addDays(-7).addSecs(1))}
            << 7 << "$1.0";
        // A report day of 0 sets no lower limit, so the record from twenty years ago counts: 100 -
        // 0.5 = 99.5.
        QTest::newRow("all times")
            << RecordList<TransactionObject>{paid(100, QStringLiteral("$"), 1, kNow.addYears(-20)), paid(-0.5)} << 0
            << "$99.5";
        // Dates have to be compared as moments, not as clock readings. The 6 lies a second before
        // the start and drops out, which leaves 4 + 8 = 12 in any time zone.
        QTest::newRow("times in UTC and local time together")
            << RecordList<TransactionObject>{paid(4, QStringLiteral("$"), 1, kNow.addDays(-2).toUTC()),
                                             paid(6, QStringLiteral("$"), 1, kNow.addDays(-7).addSecs(-1).toUTC()),
                                             paid(8, QStringLiteral("$"), 1, kNow.addDays(-7).addSecs(1).toUTC())}
            << 7 << "$12.0";
        // 400 days ago is outside the 365, 300 days ago is inside.
        QTest::newRow("a year") << RecordList<TransactionObject>{paid(100, QStringLiteral("$"), 1, kNow.addDays(-400)),
                                                                 paid(3, QStringLiteral("$"), 1, kNow.addDays(-300))}
                                << 365 << "$3.0";
    }
    void balance()
    {
        QFETCH(RecordList<TransactionObject>, transactions);
        QFETCH(int, reportDay);
        QFETCH(QString, text);
        QCOMPARE(DashboardPageController::balanceText(transactions, money(1, QStringLiteral("$")), reportDay, kNow), text);
    }

    void balanceFollowsTheTransactions()
    {
        f.startCore();
        auto *dashboard = openDashboard();
        QCOMPARE(dashboard->balanceString(), QStringLiteral("$0.0"));
        // Only the model is reset; the dashboard is not told. The records are dated now, so they
        // fall within the 30 days it starts with.
        f.transactionController()->transactionsModel()->reset({paid(-500, QStringLiteral("$"), 1, QDateTime::currentDateTime()),
                                                               paid(200, QStringLiteral("$"), 1, QDateTime::currentDateTime())});
        QCOMPARE(dashboard->balanceString(), QStringLiteral("- $300.0"));
    }

    // Four steps make one full round: 30, 365, 0 for all times, 7, and 30 again.
    void periodStepsThroughTheReportDays()
    {
        f.startCore();
        auto *dashboard = openDashboard();
        QList<int> seen{dashboard->dashboardReportDay()};
        for (int i = 0; i < 4; ++i) {
            dashboard->changeDashbordReportDay();
            seen.append(dashboard->dashboardReportDay());
        }
        QCOMPARE(seen, (QList<int>{30, 365, 0, 7, 30}));
    }

    void currencyStepsAndWrapsAround()
    {
        f.startCore();
        auto *dashboard = openDashboard();
        f.transactionController()->transactionsModel()->reset(
            {paid(10, QStringLiteral("$"), 1, QDateTime::currentDateTime()),
             paid(20, QStringLiteral("€"), 2, QDateTime::currentDateTime())});
        QCOMPARE(dashboard->balanceString(), QStringLiteral("$10.0"));
        dashboard->changeCurrency();
        // The step changes which records count: the $10 drops out and only the €20 remains.
        QCOMPARE(dashboard->balanceCurrency()->id, 2);
        QCOMPARE(dashboard->balanceString(), QStringLiteral("€20.0"));
        dashboard->changeCurrency(); // from the last back to the first
        QCOMPARE(dashboard->balanceCurrency()->id, 1);
    }

    void balanceWaitsForTheCurrencies()
    {
        // Set before the core starts, so the currency list comes back empty; startCore is told not
        // to wait for currencies.
        f.currencies = QJsonArray{};
        f.startCore(/*waitForCurrencies=*/false);
        auto *dashboard = openDashboard();
        const QString loading = allTranslations().text(QStringLiteral("loading")) + QStringLiteral("...");
        QCOMPARE(dashboard->balanceString(), loading);
        // With an empty list the step must do nothing, and the balance currency stays null.
        dashboard->changeCurrency(); // nothing to step through
        QVERIFY(!dashboard->balanceCurrency());
        f.settle();
        // An answer without currencies does not end the loading state: there is still no symbol to
        // show an amount in.
        QCOMPARE(dashboard->balanceString(), loading);
    }

    // Only project 2 takes the builder's default status, Active. The other two are Passive, so the
    // count is 1 and the first entry is project 2, not the first in the list.
    void activeProjectsOnly()
    {
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(1, QStringLiteral("a"), 1, QStringLiteral("Passive")),
                                                    json::project(2, QStringLiteral("b"), 1),
                                                    json::project(3, QStringLiteral("c"), 1, QStringLiteral("Passive"))}));
        f.startCore();
        f.signIn();
        f.settle();
        auto *dashboard = openDashboard();
        QCOMPARE(dashboard->activeProjectCount(), 1);
        QCOMPARE(dashboard->activeprojects().front()->id, 2);
    }
};

// Needs only a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_dashboard.moc"

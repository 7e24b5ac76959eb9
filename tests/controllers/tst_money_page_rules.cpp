// Rules of the dashboard, tracker and transaction page controllers that the
// screens rely on, without a window: the create form starting empty, the
// last week's minutes, the monthly, weekly and owed figures, the quick
// actions' client and project test, and the picker's start.

#include "controller_fixture.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/log_page_controller.h"
#include "controllers/transaction_page_controller.h"

#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// The figure functions take the present moment as an argument, so the tests pass this fixed noon
// and their edges do not move with the day they run. A date at exactly kNow.addDays(-7) is then a
// real edge case.
const QDateTime kNow(QDate(2024, 6, 15), QTime(12, 0));

// Builds a transaction whose type follows the sign of the price: -250 becomes an outcome, and 1000
// or 0 an income. An invalid QDateTime() makes an undated one. The name and project stay unset, as
// the figures checked here do not need them.
RecordPtr<TransactionObject> money(qint64 id, double price, TransactionStatus status, QDateTime date,
                                   const QString &symbol = QStringLiteral("$"))
{
    auto t = std::make_shared<TransactionObject>();
    t->id = id;
    t->price = price;
    t->type = price < 0 ? IncomeType::outcome : IncomeType::income;
    t->status = status;
    Currency c;
    // The dollar gets id 1 and another symbol id 2, so a test that mixes a third currency in would
    // need a further id here.
    c.id = symbol == QLatin1String("$") ? 1 : 2;
    c.symbols = symbol;
    t->currency = c;
    t->date = date;
    return t;
}

// Builds a log of the given length on project 5. The length is in seconds, while the dashboard's
// figures come out in minutes or hours, so the expected values below are converted.
RecordPtr<LogObject> work(qint64 seconds, QDateTime date)
{
    auto log = std::make_shared<LogObject>();
    log->second = seconds;
    log->date = date;
    log->projectId = 5;
    return log;
}
} // namespace

// Two kinds of test share this class. Some call the dashboard's static figure functions on
// hand-made records and need no core, while the others start the core, open routes and ask the
// page controllers that Get::find returns.
class TestMoneyPageRules : public QObject
{
    Q_OBJECT
    ControllerFixture f;
    // A function rather than a stored reference, so the singleton is looked up at the time of use,
    // after init() has run.
    Router &router() { return Router::instance(); }

    // Signs in with the given lists as the service's answers. The answers are registered before
    // the core starts and signs in, because the lists are loaded from them, and settle() comes
    // last so that a test begins with the lists in place.
    void signedInWith(const QJsonArray &clients, const QJsonArray &projects, const QJsonArray &logs = {})
    {
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(clients));
        f.peer->expect("GET", "/projects/").respond(200, json::envelope(projects));
        f.peer->expect("GET", "/logs/").respond(200, json::envelope(logs));
        f.startCore();
        f.signIn();
        f.settle();
    }

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function and, for data-driven tests,
    // around each row, so a row does not start with the routes or dialogs of the one before.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // An edit left unsaved used to leave its date, type, status and project
    // in the values a later creation saved, while its pickers showed nothing.
    void createFormStartsEmptyAndSavesWhatItShows()
    {
        // The edit is done first so that the controller holds choices that could leak: transaction
        // 121213 is an outcome with a status and a project, and its date is then changed by hand.
        // The list route stays below both forms, so the same controller may serve them.
        f.startCore();
        f.enterExampleMode();
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/transaction_list"));
        router().push(QStringLiteral("/edit_transaction"), {{QStringLiteral("transaction_id"), QStringLiteral("121213")}});
        auto *page = Get::find<TransactionPageController>();
        // There is no screen here to load the record into the form, so the test does what the edit
        // screen would do.
        page->setTargetTransaction(121213);
        page->setSelectedDate(QDateTime(QDate(2020, 1, 2), QTime(10, 0)));
        QCOMPARE(page->selectedType(), QStringLiteral("Outcome"));
        router().back();
        router().push(QStringLiteral("/create_transaction"));
        page->prepareCreateForm();

        // hasValue() asks what the picker shows, and selectedDate() what would be saved. Both must
        // be empty, or the form would save something the user cannot see.
        QVERIFY(!page->typeChoice()->hasValue());
        QVERIFY(!page->statusChoice()->hasValue());
        QVERIFY(!page->projectChoice()->hasValue());
        QVERIFY(!page->selectedDate());
        QCOMPARE(page->nameController()->text(), QString());
        QCOMPARE(page->priceController()->text(), QString());
        // The currency is the one choice that starts filled in, with the dollar.
        QCOMPARE(page->selectedCurrency()->symbols, QStringLiteral("$"));
        // Nothing chosen: the form refuses, so nothing unseen is saved.
        page->nameController()->setText(QStringLiteral("Domain"));
        page->priceController()->setText(QStringLiteral("12"));
        // The name and price are valid, so only the three missing choices can stop this save. The
        // errors are read straight after the call because the check runs before it returns; the
        // count of 2 is the example transactions alone.
        page->createTransaction();
        QCOMPARE(page->typeChoice()->errorText(), FormKey::requiredMessage());
        QCOMPARE(page->statusChoice()->errorText(), FormKey::requiredMessage());
        QCOMPARE(page->projectChoice()->errorText(), FormKey::requiredMessage());
        QCOMPARE(f.transactionController()->transactions().size(), std::size_t(2));

        // Chosen as shown: saved as shown, dated at the save.
        page->setSelectedType(QStringLiteral("Income"));
        page->setSelectedStatus(QStringLiteral("Paid"));
        page->setSelectedProjectId(121212);
        // No date is chosen, so the record takes the time of the save. Taking the clock just
        // before gives a lower bound to compare with.
        const QDateTime before = QDateTime::currentDateTime();
        page->createTransaction();
        // The save finishes later than the call returns, so the count is polled instead of read
        // once.
        QTRY_COMPARE(f.transactionController()->transactions().size(), std::size_t(3));
        RecordPtr<TransactionObject> created;
        // The new record is found by its name, which keeps the test free of the order in which the
        // list is sorted.
        for (const auto &t : f.transactionController()->transactions())
            if (t->name == QStringLiteral("Domain"))
                created = t;
        QVERIFY(created);
        QCOMPARE(*created->price, 12.0);
        QVERIFY(created->status == TransactionStatus::paid);
        QCOMPARE(*created->projectId, qint64(121212));
        QVERIFY(*created->date >= before);
        // The create route is gone once the save succeeds, and the list below it is on top again.
        QTRY_COMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/transaction_list")}));
    }

    void titleAndPriceRules_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("titleError");
        QTest::addColumn<QString>("priceError");
        // The last two columns are translation keys, and an empty key means that no error is
        // expected. The fields are judged independently: a two-letter title fails while its price
        // of 5 passes.
        QTest::newRow("empty") << "" << "" << "fieldIsRequired" << "fieldIsRequired";
        QTest::newRow("two letters") << "Ab" << "5" << "enterMoreLetter3" << "";
        // A price that is not a number is refused, never read as 0.
        QTest::newRow("three letters, text price") << "Abc" << "abc" << "" << "numberFormatInvalid";
        QTest::newRow("three letters, decimal price") << "Abc" << "12.50" << "" << "";
    }
    void titleAndPriceRules()
    {
        QFETCH(QString, title);
        QFETCH(QString, price);
        QFETCH(QString, titleError);
        QFETCH(QString, priceError);
        f.startCore();
        // No route is opened here that would register the controller, so the binding is run by
        // hand before Get::find.
        TransactionPageBinding().dependencies();
        auto *page = Get::find<TransactionPageController>();
        page->nameController()->setText(title);
        page->priceController()->setText(price);
        page->editFormKey()->validate();
        // Turns a key into the text the field shows. The empty key is handled apart, so that "no
        // error" compares with an empty string and not with a lookup.
        auto message = [](const QString &key) { return key.isEmpty() ? QString() : allTranslations().text(key); };
        QCOMPARE(page->nameController()->errorText(), message(titleError));
        QCOMPARE(page->priceController()->errorText(), message(priceError));
    }

    // The card titled "last7DaysLogs" shows the last seven days only; the
    // total of all logs stays available.
    void lastSevenDaysAgainstAllLogs()
    {
        // The tracker clock reads 2024-01-15 09:00.
        signedInWith({}, {}, {json::log(1, 5, 600, QStringLiteral("2024-01-14")),
                              json::log(2, 5, 1200, QStringLiteral("2024-01-01")),
                              json::log(3, 5, 300, QStringLiteral("2024-01-10"))});
        router().start(QStringLiteral("/dashboard"));
        auto *dashboard = Get::find<DashboardPageController>();
        // The figures are minutes. The logs of 14 and 10 January lie within seven days of the
        // 15th: 600 + 300 = 900 seconds, or 15 minutes. The log of 1 January adds 1200 only to the
        // total: 2100 seconds, or 35 minutes.
        QCOMPARE(dashboard->lastSevenDaysLogs(), QStringLiteral("15"));
        QCOMPARE(dashboard->totalLogs(), QStringLiteral("35"));
    }

    // The limit itself is left out: the log exactly seven days old (60) does not count, the one a
    // second later (120) does. With the 240 of now that makes 360. The undated log (480) is
    // skipped, as it cannot be placed in the span.
    void secondsSinceCountsOnlyLaterLogs()
    {
        const RecordList<LogObject> logs{work(60, kNow.addDays(-7)), work(120, kNow.addDays(-7).addSecs(1)),
                                         work(240, kNow), work(480, QDateTime())};
        QCOMPARE(DashboardPageController::secondsSince(logs, kNow, 7), qint64(360));
    }

    // Checks which transactions enter the twelve monthly sums: paid ones in the asked currency,
    // dated from the first of the twelve months up to now. The list holds a counterexample for
    // each of those conditions.
    void monthlyFlowOfPaidTransactions()
    {
        const RecordList<TransactionObject> list{
            money(1, 1000, TransactionStatus::paid, QDateTime(QDate(2024, 6, 1), QTime(0, 0))),
            money(2, -250, TransactionStatus::paid, QDateTime(QDate(2024, 6, 3), QTime(0, 0))),
            money(3, 400, TransactionStatus::pending, QDateTime(QDate(2024, 6, 3), QTime(0, 0))),
            money(4, 70, TransactionStatus::paid, QDateTime(QDate(2023, 7, 31), QTime(23, 0))),
            money(5, 90, TransactionStatus::paid, QDateTime(QDate(2023, 6, 30), QTime(0, 0))), // 13 months back
            money(6, 55, TransactionStatus::paid, QDateTime(QDate(2024, 5, 9), QTime(0, 0)), QStringLiteral("€")),
            money(7, 33, TransactionStatus::paid, QDateTime(QDate(2024, 6, 20), QTime(0, 0))), // after now
        };
        const auto months = DashboardPageController::monthlyFlowOf(list, QStringLiteral("$"), kNow);
        QCOMPARE(months.size(), std::size_t(12));
        // The months run from the oldest to the current one, each given by its first day. From 15
        // June 2024 the twelve reach back to 1 July 2023.
        QCOMPARE(months.front().month, QDate(2023, 7, 1));
        QCOMPARE(months.back().month, QDate(2024, 6, 1));
        // June keeps the 1000 alone: the 400 is pending and the 33 is dated five days after now.
        // The outcome is given as a positive amount, 250 for the stored -250.
        QCOMPARE(months.back().income, 1000.0);
        QCOMPARE(months.back().outcome, 250.0);
        QCOMPARE(months.front().income, 70.0);
        QCOMPARE(months[10].income, 0.0); // the euro income is another currency
        double all = 0;
        for (const auto &m : months)
            all += m.income;
        // The sum of 1000 and 70 shows that the 90 of June 2023 was dropped and not added to the
        // first month.
        QCOMPARE(all, 1070.0);
    }

    // Slots are spans of seven days counted back from now, in hours, with the newest last. They do
    // not follow calendar weeks.
    void weeklyHoursOfTheLastTwelveWeeks()
    {
        const RecordList<LogObject> logs{work(3600, kNow), work(1800, kNow.addDays(-6)), work(7200, kNow.addDays(-7)),
                                         work(3600, kNow.addDays(-83)), work(3600, kNow.addDays(-84)),
                                         work(3600, kNow.addDays(1))};
        const auto weeks = DashboardPageController::weeklyHoursOf(logs, kNow);
        QCOMPARE(weeks.size(), std::size_t(12));
        // 3600 seconds now and 1800 six days back make 5400, or 1.5 hours. The log dated tomorrow
        // is left out, or this would read 2.5.
        QCOMPARE(weeks[11], 1.5);
        QCOMPARE(weeks[10], 2.0); // exactly a week back is the older span
        QCOMPARE(weeks[0], 1.0);  // 84 days back is outside
    }

    // Groups what clients still owe by currency. Only pending incomes count, and each group names
    // its oldest one, so that the dashboard can say how long it has waited and which transaction
    // it is.
    void owedPendingIncomesPerCurrency()
    {
        const RecordList<TransactionObject> list{
            money(1, 400, TransactionStatus::pending, kNow.addDays(-3)),
            money(2, 600, TransactionStatus::pending, kNow.addDays(-40)),
            money(3, -100, TransactionStatus::pending, kNow.addDays(-90)), // an outcome is not owed
            money(4, 900, TransactionStatus::paid, kNow.addDays(-90)),
            money(5, 90, TransactionStatus::pending, kNow.addDays(-1), QStringLiteral("€")),
            money(6, 5, TransactionStatus::pending, QDateTime(), QStringLiteral("€")),
        };
        const auto owed = DashboardPageController::owedOf(list, kNow);
        QCOMPARE(owed.size(), std::size_t(2));
        QCOMPARE(owed[0].symbol, QStringLiteral("$"));
        // 400 + 600, from transactions 1 and 2. The older records, 90 days back, are an outcome
        // and a paid income, so the oldest is number 2 at 40 days.
        QCOMPARE(owed[0].total, 1000.0);
        QCOMPARE(owed[0].count, 2);
        QCOMPARE(owed[0].oldestDays, qint64(40));
        QCOMPARE(owed[0].transactionId, qint64(2));
        // The undated 5 still belongs in the sum with the 90; it is only passed over when the
        // oldest transaction is chosen.
        QCOMPARE(owed[1].total, 95.0);
        QCOMPARE(owed[1].transactionId, qint64(5)); // the dated one, not the undated
    }

    void quickActionsNeedAClientAndAProject_data()
    {
        QTest::addColumn<QJsonArray>("clients");
        QTest::addColumn<QJsonArray>("projects");
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // The route reached in the end: at once when the title is empty, otherwise only after the
        // dialog's button is pressed.
        QTest::addColumn<QString>("opened");
        const QJsonArray one{json::client(1, QStringLiteral("Acme"))};
        const QJsonArray site{json::project(5, QStringLiteral("Site"), 1)};
        // A missing client is asked for first, whether there is a project or not: this row has one
        // and the next has none, and both lead to the client form.
        QTest::newRow("no client, transaction") << QJsonArray{} << site << true << "clientNeededTitle"
                                                << "clientNeededBodyTransaction" << "/create_client";
        QTest::newRow("no client, tracker") << QJsonArray{} << QJsonArray{} << false << "clientNeededTitle"
                                            << "clientNeededBodyTrackLog" << "/create_client";
        QTest::newRow("no project, transaction") << one << QJsonArray{} << true << "projectNeededTitle"
                                                 << "projectNeededBody" << "/create_project";
        QTest::newRow("no project, tracker") << one << QJsonArray{} << false << "projectNeededTitle"
                                             << "projectNeededBodyTrackLog" << "/create_project";
        QTest::newRow("both, transaction") << one << site << true << "" << "" << "/create_transaction";
        QTest::newRow("both, tracker") << one << site << false << "" << "" << "/create_log_project_list";
    }
    void quickActionsNeedAClientAndAProject()
    {
        QFETCH(QJsonArray, clients);
        QFETCH(QJsonArray, projects);
        QFETCH(bool, transaction);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, opened);
        signedInWith(clients, projects);
        router().start(QStringLiteral("/dashboard"));
        auto *dashboard = Get::find<DashboardPageController>();
        // Both quick actions share the client and project test; the column picks which one is
        // pressed.
        transaction ? dashboard->addTransaction() : dashboard->tracker();
        if (title.isEmpty()) {
            QVERIFY(f.presenter->dialogs.empty());
            QCOMPARE(router().currentRoute(), opened);
            return;
        }
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        const auto &dialog = f.presenter->dialogs.front();
        QCOMPARE(dialog->title, allTranslations().text(title));
        QCOMPARE(dialog->contentText, allTranslations().text(body));
        // The dialog alone must not navigate. The dashboard stays open until the user confirms.
        QCOMPARE(router().currentRoute(), QStringLiteral("/dashboard"));
        dialog->pressConfirm(); // the recording presenter stands in for the navigation
        QCOMPARE(f.presenter->pushed, QStringList{opened});
    }

    // With a timer already running, the tracker button goes straight to that track. Without one,
    // the same client and project lead to the project picker, as the "both, tracker" row shows.
    void trackerOpensTheOpenTrack()
    {
        signedInWith({json::client(1, QStringLiteral("Acme"))}, {json::project(5, QStringLiteral("Site"), 1)});
        router().start(QStringLiteral("/dashboard"));
        auto *tracker = Get::find<LogPageController>();
        tracker->setTargetProject(5);
        tracker->startTimer();
        Get::find<DashboardPageController>()->tracker();
        QCOMPARE(router().currentRoute(), QStringLiteral("/create_log"));
    }

    // Starting from the picker without a project must do nothing: no clock started and no route
    // changed. Once a project is picked, the same call starts the tracking.
    void pickerStartNeedsAProject()
    {
        signedInWith({json::client(1, QStringLiteral("Acme"))}, {json::project(5, QStringLiteral("Site"), 1)});
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/create_log_project_list"));
        auto *tracker = Get::find<LogPageController>();
        tracker->startLog();
        QVERIFY(!tracker->logStartTracking());
        QCOMPARE(f.clock.started, 0);
        QCOMPARE(router().currentRoute(), QStringLiteral("/create_log_project_list"));

        // The drop-down's choice picks the project.
        tracker->projectChoice()->setValue(QVariant::fromValue(qint64(5)));
        // The choice's value is the project's id as a qint64, and setting it alone is enough for
        // the tracker to find the record. No setTargetProject call is needed.
        QCOMPARE(*tracker->project()->id, qint64(5));
        QCOMPARE(tracker->projectData().value("nameText").toString(), QStringLiteral("Site"));
        QCOMPARE(tracker->projectData().value("startDateText").toString(), QStringLiteral("-"));
        tracker->startLog();
        QVERIFY(tracker->startTracking());
        // The tracking screen takes the picker's place in the stack, so going back from it leads
        // to the dashboard.
        QCOMPARE(router().routes(), (QStringList{QStringLiteral("/dashboard"), QStringLiteral("/create_log")}));
        // The fixture's clock moves only when told to, which makes the reading of five seconds
        // exact without waiting.
        f.clock.advance(5);
        QCOMPARE(tracker->seconds(), QStringLiteral("00:05"));
    }

    // The texts must be readable before a project is chosen, so projectData() gives dashes instead
    // of missing values.
    void noProjectShowsDashes()
    {
        f.startCore();
        LogPageBinding().dependencies();
        auto *tracker = Get::find<LogPageController>();
        QCOMPARE(tracker->projectData().value("nameText").toString(), QStringLiteral("-"));
        QCOMPARE(tracker->projectData().value("startDateText").toString(), QStringLiteral("-"));
        QVERIFY(!tracker->projectChoice()->hasValue());
    }
};

// The class with Q_OBJECT is declared in this source and not in a header, so its generated moc
// code has to be included after it.
QTEST_MAIN(TestMoneyPageRules)
#include "tst_money_page_rules.moc"

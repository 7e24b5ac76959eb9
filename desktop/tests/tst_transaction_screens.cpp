// The transaction list and forms in a real offscreen window, against the
// scripted HTTPS service: the sign rule, the forms
// after an unsaved edit, the card buttons, and the dashboard charts and the
// owed list over a known set of transactions.

#include "money_screens_fixture.h"

#include <QGuiApplication>

using namespace brivane;
using namespace brivane::testing;
using namespace brivane::testing::money;

// Drives the transaction list, the create and edit forms and the dashboard through a real window,
// then checks both what the screens show and what the controllers hold. Three tests start from the
// sample data of example mode, where one income and one outcome are listed; the chart test signs
// in with records of its own and a fixed date. Each test opens its window itself, after the test
// clock has been put in place, and moves on by route, click or key. Screens change asynchronously,
// so a step that follows a move first waits with a QTRY macro.
class TestTransactionScreens : public QObject, public MoneyScreensFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what an earlier one saved.
    void init() { useTestClock(); }
    void cleanup() { closeWindowAndClock(); }

    // Each row pairs a type and status with the two results they should give. The type alone
    // decides the sign on the card; the status decides whether the amount reaches the balance.
    void createdTransactionAppearsFirstWithItsSign_data()
    {
        QTest::addColumn<int>("type");   // 0 income, 1 outcome
        QTest::addColumn<int>("status"); // 0 pending, 1 paid, 2 canceled
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("balance");
        // The sample data gives a balance of $3800.0, and only paid amounts move it: 3800 + 250 =
        // 4050 here, 3800 - 250 = 3550 for the paid outcome. Pending and canceled rows leave it at
        // 3800.
        QTest::newRow("income paid") << 0 << 1 << "250" << "$250" << "$4050.0";
        QTest::newRow("income pending") << 0 << 0 << "250" << "$250" << "$3800.0";
        QTest::newRow("outcome paid") << 1 << 1 << "250" << "-$250" << "$3550.0";
        QTest::newRow("outcome canceled") << 1 << 2 << "40" << "-$40" << "$3800.0";
        QTest::newRow("income canceled") << 0 << 2 << "40" << "$40" << "$3800.0";
        // A fractional amount: the card shows whole units, so 12.5 appears as -$12. As it is
        // pending, the balance does not move.
        QTest::newRow("outcome pending") << 1 << 0 << "12.5" << "-$12" << "$3800.0";
    }
    // Fills in the create form with one row, saves it, and follows the new record to the top of
    // the list and then to the dashboard balance.
    void createdTransactionAppearsFirstWithItsSign()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, balance);
        startInExampleMode();
        QVERIFY(app.clickNamed("transactionsCard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTRY_COMPARE(cards().size(), 2);
        QVERIFY(app.clickNamed("addTransactionButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createTransactionScreen"));
        QVERIFY(app.type("titleField", "Hosting"));
        // The amount is typed without a sign, for outcomes too; the minus expected on the card has
        // to come from the chosen type.
        QVERIFY(app.type("priceField", typed));
        // The currency is already chosen when the form opens, which is why the test never picks
        // one.
        QCOMPARE(chosenIndex("currencyDropdown"), 0);
        QVERIFY(choose("typeDropdown", type));
        QVERIFY(choose("statusDropdown", status));
        QVERIFY(choose("projectDropdown", 1));
        QVERIFY(app.clickNamed("formActionBar"));
        // Saving must take the form off the route stack and leave the list on top; a form left
        // behind would show up here as a third route.
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/transaction_list"}));
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTRY_COMPARE(cards().size(), 3);
        QQuickItem *first = cards().first();
        QCOMPARE(first->property("title").toString(), QStringLiteral("Hosting"));
        QCOMPARE(first->property("priceText").toString(), shown);
        QCOMPARE(first->property("negative").toBool(), type == 1);
        QCOMPARE(textOf("transactionProject", first), QStringLiteral("Sample Project 2"));
        QCOMPARE(textOf("transactionStatus", first), t(status == 0 ? "pending" : status == 1 ? "paid" : "canceled"));
        // The balance is read from a dashboard reached after the save, so it has to include the
        // new record.
        router().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_COMPARE(textOf("balanceText"), balance);
    }

    // Opens the sample outcome for editing, leaves without saving, and then checks that the create
    // form has its own defaults and validates from scratch.
    void createFormStartsEmptyAfterAnUnsavedEdit()
    {
        startInExampleMode();
        router().push(QStringLiteral("/transaction_list"));
        QTRY_COMPARE(cards().size(), 2);
        // The sample outcome (second: both are dated now, the income is first).
        QQuickItem *outcome = nullptr;
        for (QQuickItem *card : cards())
            if (card->property("negative").toBool())
                outcome = card;
        QVERIFY(outcome);
        QCOMPARE(outcome->property("priceText").toString(), QStringLiteral("-$100"));
        router().push(QStringLiteral("/edit_transaction?transaction_id=121213"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("editTransactionScreen"));
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        // The card shows -$100 but the field holds 100: the form keeps the amount unsigned and
        // carries the direction in the type dropdown, where index 1 is outcome.
        QCOMPARE(app.find("textField", app.onScreen("priceField"))->property("text").toString(), QStringLiteral("100"));
        QCOMPARE(chosenIndex("typeDropdown"), 1);
        QCOMPARE(chosenIndex("statusDropdown"), 0);
        QCOMPARE(chosenIndex("projectDropdown"), 1);
        QVERIFY(textOf("dateText", app.onScreen("dateField")) != t("selectDate"));
        QVERIFY(!app.screenshot("money-07-edit-transaction-en").isEmpty());
        // Back out without saving, then add a new one from the list: nothing
        // of the edit is left in the create form, and nothing is saved unseen.
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        // Nothing was changed in the form, so Escape must lead straight back to the list with no
        // question to answer in between.
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTest::keyClick(app.view.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createTransactionScreen"));
        QCOMPARE(app.find("textField", app.onScreen("titleField"))->property("text").toString(), QString());
        // An index of -1 means nothing is chosen. The edit form had 1, 0 and 1 in these three
        // dropdowns, so a value carried over would be noticed.
        QCOMPARE(chosenIndex("typeDropdown"), -1);
        QCOMPARE(chosenIndex("statusDropdown"), -1);
        QCOMPARE(chosenIndex("projectDropdown"), -1);
        QCOMPARE(chosenIndex("currencyDropdown"), 0);
        QCOMPARE(textOf("dateText", app.onScreen("dateField")), t("selectDate"));
        QVERIFY(!app.screenshot("money-08-create-transaction-en").isEmpty());
        // Two letters are one short of the minimum, so the title gets the length error while the
        // untouched fields get the required one.
        QVERIFY(app.type("titleField", "Ab"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(errorUnder("titleField"), t("enterMoreLetter3"));
        QCOMPARE(errorUnder("priceField"), t("fieldIsRequired"));
        QCOMPARE(errorUnder("typeDropdown"), QStringLiteral("This field is required"));
        QCOMPARE(errorUnder("statusDropdown"), QStringLiteral("This field is required"));
        QCOMPARE(errorUnder("projectDropdown"), QStringLiteral("This field is required"));
        QCOMPARE(errorUnder("currencyDropdown"), QString());
        // A rejected form stays open and adds nothing: the route is unchanged and the controller
        // still holds the two sample records.
        QCOMPARE(router().currentRoute(), QStringLiteral("/create_transaction"));
        QCOMPARE(Get::find<TransactionController>()->transactions().size(), std::size_t(2));
        QVERIFY(!app.screenshot("money-09-create-transaction-errors-en").isEmpty());
        switchToTurkish();
        // Submitted again after the language change, so that the errors are checked in Turkish as
        // well.
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(errorUnder("typeDropdown"), t("fieldIsRequired"));
        QVERIFY(!app.screenshot("money-09-create-transaction-errors-tr").isEmpty());
    }

    // Changes the amount and status of the sample outcome but not its type, so typing a plain 120
    // must be stored as -120 and shown as -$120.
    void editingKeepsTheSignRule()
    {
        startInExampleMode();
        router().push(QStringLiteral("/transaction_list"));
        QTRY_COMPARE(cards().size(), 2);
        router().push(QStringLiteral("/edit_transaction?transaction_id=121213"));
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        QVERIFY(app.type("priceField", "120"));
        QVERIFY(choose("statusDropdown", 1));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/transaction_list"}));
        RecordPtr<TransactionObject> edited = Get::find<TransactionController>()->findTransaction(121213);
        QCOMPARE(*edited->price, -120.0);
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        bool shown = false;
        // Looks through all the cards, so the check does not depend on where the edited one is
        // listed.
        for (QQuickItem *card : cards())
            shown = shown || card->property("priceText").toString() == QLatin1String("-$120");
        QVERIFY(shown);
        QVERIFY(!app.screenshot("money-10-transaction-list-en").isEmpty());
        switchToTurkish();
        QVERIFY(!app.screenshot("money-10-transaction-list-tr").isEmpty());
        router().push(QStringLiteral("/edit_transaction?transaction_id=121213"));
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        QVERIFY(!app.screenshot("money-07-edit-transaction-tr").isEmpty());
        router().back();
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTest::keyClick(app.view.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createTransactionScreen"));
        QVERIFY(!app.screenshot("money-08-create-transaction-tr").isEmpty());
        QVERIFY(app.click(app.find("dateBox", app.onScreen("dateField"))));
        QTRY_VERIFY(app.onScreen("dateField")->property("opened").toBool());
        QVERIFY(!app.screenshot("money-11-date-picker-tr").isEmpty());
    }

    // Goes through the two buttons on a card: edit must open that very transaction, and delete
    // must act only after a confirmation.
    void cardButtonsEditAndDelete()
    {
        startInExampleMode();
        router().push(QStringLiteral("/transaction_list"));
        QTRY_COMPARE(cards().size(), 2);
        QVERIFY(app.settle());
        QQuickItem *outcome = nullptr;
        for (QQuickItem *card : cards())
            if (card->property("negative").toBool())
                outcome = card;
        QVERIFY(outcome);

        // Edit opens the form of that transaction.
        QVERIFY(app.click(app.find("editTransactionButton", outcome)));
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/edit_transaction?transaction_id=121213"));
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        QCOMPARE(app.find("textField", app.onScreen("priceField"))->property("text").toString(), QStringLiteral("100"));
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QVERIFY(app.settle());

        // Delete asks first; declining keeps the card, confirming removes it.
        for (const bool confirm : {false, true}) {
            // The card is looked up again on each pass instead of reusing the pointer found before
            // the form was opened. Declining comes first because confirming removes the record
            // that both passes need.
            for (QQuickItem *card : cards())
                if (card->property("negative").toBool())
                    outcome = card;
            QVERIFY(app.click(app.find("deleteTransactionButton", outcome)));
            QTRY_VERIFY(app.find("dialogBackdrop"));
            QVERIFY(app.settle());
            if (!confirm)
                QVERIFY(!app.screenshot("money-12-delete-transaction-en").isEmpty());
            QVERIFY(app.clickNamed(confirm ? "dialogConfirm" : "dialogCancel"));
            QTRY_VERIFY(!app.find("dialogBackdrop"));
            QTRY_COMPARE(cards().size(), confirm ? 1 : 2);
        }
        QVERIFY(!cards().first()->property("negative").toBool());
        // The record must be gone from the controller too, not just from the list: the lookup now
        // gives a null pointer.
        QCOMPARE(Get::find<TransactionController>()->findTransaction(121213), RecordPtr<TransactionObject>());
    }

    // --- charts and what is owed ----------------------------------------------

    void chartsAndOwedFollowAKnownFixture()
    {
        // "Now" is 2024-06-15 12:00 on the test clock.
        clock.current = QDateTime(QDate(2024, 6, 15), QTime(12, 0));
        // Only two records are given this currency. The others count as dollars, so a sum that
        // mixed currencies would come out wrong below.
        const QJsonObject euro = json::currency(2, QStringLiteral("EUR"), QStringLiteral("€"));
        // The clock is set before signing in, so the dashboard counts its periods back from that
        // date. Log lengths are in seconds: 7200 + 3600 is the 3 hours expected for the last week.
        // The records from 2023 lie before both charts begin.
        startSignedIn({json::client(1, QStringLiteral("Acme"))}, {json::project(5, QStringLiteral("Site"), 1)},
                      {
                          json::transaction(1, "May fee", "1000", "income", "Paid", "2024-05-10", 5),
                          json::transaction(2, "May fee 2", "500", "income", "Paid", "2024-05-20", 5),
                          json::transaction(3, "Hosting", "-200", "outcome", "Paid", "2024-05-21", 5),
                          json::transaction(4, "June fee", "300", "income", "Paid", "2024-06-01", 5),
                          json::transaction(5, "Old", "700", "income", "Paid", "2023-01-01", 5),
                          json::transaction(6, "Invoice A", "400", "income", "Pending", "2024-06-05", 5),
                          json::transaction(7, "Invoice B", "600", "income", "Pending", "2024-05-16", 5),
                          json::transaction(8, "Euro invoice", "90", "income", "Pending", "2024-06-10", 5, euro),
                          json::transaction(9, "Euro fee", "80", "income", "Paid", "2024-06-02", 5, euro),
                      },
                      {json::log(1, 5, 7200, "2024-06-14"), json::log(2, 5, 3600, "2024-06-13"),
                       json::log(3, 5, 5400, "2024-05-01"), json::log(4, 5, 600, "2023-01-01")});
        auto *dashboard = Get::find<DashboardPageController>();
        QTRY_VERIFY(app.onScreen("dashboardCharts"));
        const QVariantList months = dashboard->monthlyFlow();
        QCOMPARE(months.size(), 12);
        // Index 11 is the current month, so 10 is May: 1000 + 500 of paid income, with the outcome
        // of 200 given as a positive number. June counts only the paid 300, not the pending 400 or
        // the euro amounts.
        QCOMPARE(months[10].toMap().value("income").toDouble(), 1500.0); // May
        QCOMPARE(months[10].toMap().value("outcome").toDouble(), 200.0);
        QCOMPARE(months[11].toMap().value("income").toDouble(), 300.0); // June
        QCOMPARE(months[0].toMap().value("income").toDouble(), 0.0);
        const QVariantList weeks = dashboard->weeklyHours();
        QCOMPARE(weeks.size(), 12);
        QCOMPARE(weeks[11].toMap().value("hours").toDouble(), 3.0);
        // 45 days are six full weeks and three days, and six places before index 11 is index 5;
        // 5400 seconds are 1.5 hours.
        QCOMPARE(weeks[5].toMap().value("hours").toDouble(), 1.5); // 2024-05-01 is 45 days back
        // The last seven days: 3 hours, 180 minutes; all logs: 280 minutes.
        QCOMPARE(textOf("smallCardValue", app.onScreen("lastSevenDaysCard")), f("minutesCount", "180"));
        // Unlike the weekly chart, the total has no date limit: 10800 + 5400 + 600 = 16800
        // seconds, or 280 minutes.
        QCOMPARE(dashboard->totalLogs(), QStringLiteral("280"));

        // Owed: $1000 in two invoices, the oldest 30 days old; €90. The
        // list is built after the dashboard's first frame, one entry at a time.
        QTRY_COMPARE(AppHarness::findAll(app.currentScreen(), QStringLiteral("owedEntry")).size(), 2);
        QList<QQuickItem *> owed = AppHarness::findAll(app.currentScreen(), QStringLiteral("owedEntry"));
        // Sorted by height on the screen, so owed[0] is the upper entry whatever order the search
        // returns.
        std::sort(owed.begin(), owed.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QCOMPARE(textOf("owedTotal", owed[0]), QStringLiteral("$1000.0"));
        // The placeholders are the number of invoices and the age of the oldest: 400 and 600 are
        // pending, and 16 May is 30 days before the test date.
        QCOMPARE(textOf("owedLine", owed[0]), t("owedLine").replace("%1", "2").replace("%2", "30"));
        QCOMPARE(textOf("owedTotal", owed[1]), QStringLiteral("€90.0"));
        app.view->rootObject()->findChild<QQuickItem *>("dashboardScroll")->setProperty("contentY", 400);
        QVERIFY(!app.screenshot("money-13-dashboard-charts-en").isEmpty());

        // The charts follow the chosen currency.
        dashboard->changeCurrency();
        // June now shows the paid 80 euros without the pending 90. Reading with value() gives an
        // empty result for a missing index, so the repeated check also copes with a list that is
        // still short.
        QTRY_COMPARE(dashboard->monthlyFlow().value(11).toMap().value("income").toDouble(), 80.0);
        QCOMPARE(dashboard->monthlyFlow().value(10).toMap().value("income").toDouble(), 0.0);
        switchToTurkish();
        QVERIFY(!app.screenshot("money-13-dashboard-charts-tr").isEmpty());

        // The oldest owed dollar invoice is a click away.
        QVERIFY(app.click(owed[0]));
        // Of the two dollar invoices, number 7 is dated 16 May and number 6 is dated 5 June, so
        // the click must open 7.
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/edit_transaction?transaction_id=7"));
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        QCOMPARE(app.find("textField", app.onScreen("titleField"))->property("text").toString(), QStringLiteral("Invoice B"));
    }
};

QTEST_MAIN(TestTransactionScreens)
#include "tst_transaction_screens.moc"

// The money and time screens in a real 1280 x 800 offscreen window under a
// QApplication (the dashboard's charts need one), against the scripted
// HTTPS service: the dashboard and its quick actions, the tracker from the
// picker to the finish on a clock the test moves, and the transaction list
// and forms. Screenshots in English and Turkish go to BRIVANE_SCREENSHOT_DIR.

#include "app_harness.h"
#include "controllers/dashboard_page_controller.h"
#include "controllers/log_page_controller.h"
#include "controllers/transaction_page_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "fake_tracker_clock.h"
#include "records_json.h"

#include <QApplication>
#include <QJsonArray>

using namespace brivane;
using namespace brivane::testing;

namespace {
QJsonObject list(const QJsonArray &items)
{
    return json::envelope(items);
}

const QJsonArray kCurrencies{json::currency(1, QStringLiteral("USD"), QStringLiteral("$")),
                             json::currency(2, QStringLiteral("EUR"), QStringLiteral("€"))};
} // namespace

class TestMoneyScreens : public QObject
{
    Q_OBJECT
    AppHarness app;
    FakeTrackerClock clock;

    Router &router() { return Router::instance(); }
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }
    static QString f(const char *key, const QString &value) { return t(key).replace(QStringLiteral("%1"), value); }

    QString textOf(const QString &name, QQuickItem *in = nullptr)
    {
        QQuickItem *item = in ? app.find(name, in) : app.onScreen(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // Example mode from the sign-in screen: the samples fill every list.
    void startInExampleMode()
    {
        app.reset({{"seen", false}});
        app.answer("GET", "/currencies/", 200, list(kCurrencies));
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.clickNamed("exampleModeButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_COMPARE(textOf("balanceText"), QStringLiteral("$3800.0"));
    }

    // A stored session whose lists the service answers as given.
    void startSignedIn(const QJsonArray &clients, const QJsonArray &projects, const QJsonArray &transactions = {},
                       const QJsonArray &logs = {})
    {
        app.reset({{"seen", false}, {"logged_in", true}}, {{"token", "Bearer t0k3n"}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        app.answer("GET", "/currencies/", 200, list(kCurrencies));
        app.answer("GET", "/clients/", 200, list(clients));
        app.answer("GET", "/projects/", 200, list(projects));
        app.answer("GET", "/transactions/", 200, list(transactions));
        app.answer("GET", "/logs/", 200, list(logs));
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_COMPARE(Get::find<ClientController>()->clients().size(), std::size_t(clients.size()));
        QTRY_COMPARE(Get::find<ProjectController>()->projects().size(), std::size_t(projects.size()));
        QTRY_COMPARE(Get::find<TransactionController>()->transactions().size(), std::size_t(transactions.size()));
        QTRY_COMPARE(Get::find<LogController>()->logs().size(), std::size_t(logs.size()));
    }

    void switchToTurkish()
    {
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        QVERIFY(app.settle());
    }

    // Chooses an entry of a CustomDropdownButton as a click on it would.
    bool choose(const QString &dropdownName, int index)
    {
        QQuickItem *dropdown = app.onScreen(dropdownName);
        QQuickItem *box = dropdown ? app.find(QStringLiteral("dropdown"), dropdown) : nullptr;
        if (!box)
            return false;
        return QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
    }

    int chosenIndex(const QString &dropdownName)
    {
        QQuickItem *dropdown = app.onScreen(dropdownName);
        return dropdown ? dropdown->property("selectedIndex").toInt() : -2;
    }

    QString errorUnder(const QString &name)
    {
        QQuickItem *field = app.onScreen(name);
        if (!field)
            return QStringLiteral("<no %1>").arg(name);
        return field->property("errorText").toString();
    }

    QList<QQuickItem *> cards()
    {
        QList<QQuickItem *> out = AppHarness::findAll(app.currentScreen(), QStringLiteral("transactionCard"));
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return out;
    }

    QString dialogTitle() { return textOf(QStringLiteral("dialogTitle"), app.find(QStringLiteral("dialogLayer"))); }

private Q_SLOTS:
    void init() { TrackerClock::setInstance(&clock); clock = FakeTrackerClock{}; }
    void cleanup()
    {
        app.tearDown();
        TrackerClock::setInstance(nullptr);
    }

    // --- the dashboard --------------------------------------------------------

    void exampleDashboardShowsTheSampleFiguresAndStepsPeriodAndCurrency()
    {
        startInExampleMode();
        QVERIFY(app.onScreen("dashboardExampleModeWarning")->isVisible());
        QVERIFY(!app.onScreen("dashboardTimerWidget")->isVisible());
        QCOMPARE(textOf("periodText"), f("lastNDays", "30"));
        QCOMPARE(textOf("smallCardValue", app.onScreen("projectsCard")), QStringLiteral("2"));
        QCOMPARE(textOf("smallCardTitle", app.onScreen("projectsCard")), t("projects"));
        QCOMPARE(textOf("smallCardValue", app.onScreen("transactionsCard")), QStringLiteral("2"));
        // The six samples are dated now: all of them are in the last week.
        QCOMPARE(textOf("smallCardValue", app.onScreen("lastSevenDaysCard")), f("minutesCount", "254"));
        QVERIFY(!app.screenshot("money-01-dashboard-example-en").isEmpty());

        // The period: 30, 365, all times, 7, 30.
        const QStringList periods{f("lastNDays", "365"), t("allTimes"), f("lastNDays", "7"), f("lastNDays", "30")};
        for (const QString &period : periods) {
            QVERIFY(app.clickNamed("periodButton"));
            QTRY_COMPARE(textOf("periodText"), period);
            QCOMPARE(textOf("balanceText"), QStringLiteral("$3800.0"));
        }
        // The currency: "€" has no paid sample, then back to "$".
        QVERIFY(app.clickNamed("balanceButton"));
        QTRY_COMPARE(textOf("balanceText"), QStringLiteral("€0.0"));
        QVERIFY(app.clickNamed("balanceButton"));
        QTRY_COMPARE(textOf("balanceText"), QStringLiteral("$3800.0"));

        switchToTurkish();
        QTRY_COMPARE(textOf("periodText"), f("lastNDays", "30"));
        QVERIFY(!app.screenshot("money-01-dashboard-example-tr").isEmpty());
    }

    void neededDialogs_data()
    {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("target");
        QTest::newRow("no client, transaction") << false << "addTransactionAction" << "clientNeededTitle"
                                                << "clientNeededBodyTransaction" << "/create_client";
        QTest::newRow("no client, tracker") << false << "trackerAction" << "clientNeededTitle"
                                            << "clientNeededBodyTrackLog" << "/create_client";
        QTest::newRow("no project, transaction") << true << "addTransactionAction" << "projectNeededTitle"
                                                 << "projectNeededBody" << "/create_project";
        QTest::newRow("no project, tracker") << true << "trackerAction" << "projectNeededTitle"
                                             << "projectNeededBodyTrackLog" << "/create_project";
    }
    void neededDialogs()
    {
        QFETCH(bool, withClient);
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, target);
        startSignedIn(withClient ? QJsonArray{json::client(1, QStringLiteral("Acme"))} : QJsonArray{}, {});
        QVERIFY(app.clickNamed(button));
        QTRY_VERIFY(app.find("dialogBackdrop"));
        QCOMPARE(dialogTitle(), allTranslations().text(title));
        QCOMPARE(textOf("dialogMessage", app.find("dialogLayer")), allTranslations().text(body));
        QVERIFY(!app.screenshot(QStringLiteral("money-02-needed-%1-%2-en").arg(withClient).arg(button)).isEmpty());
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(router().currentRoute(), target);
        if (!withClient && button == QLatin1String("trackerAction")) {
            router().back();
            QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
            switchToTurkish();
            QVERIFY(app.clickNamed(button));
            QTRY_VERIFY(app.find("dialogBackdrop"));
            QTRY_COMPARE(dialogTitle(), allTranslations().text(title));
            QVERIFY(!app.screenshot("money-02-needed-client-tr").isEmpty());
        }
    }

    // --- the tracker ----------------------------------------------------------

    void trackerFromThePickerToTheFinish()
    {
        startInExampleMode();
        QVERIFY(app.clickNamed("trackerAction"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QCOMPARE(textOf("timerText", app.onScreen("pickerTimer")), QStringLiteral("00:00:00"));
        QVERIFY(!app.screenshot("money-03-picker-en").isEmpty());

        // No project picked: start stays and starts nothing.
        QVERIFY(app.clickNamed("startLogButton"));
        AppHarness::drainEvents();
        QCOMPARE(router().currentRoute(), QStringLiteral("/create_log_project_list"));
        auto *tracker = Get::find<LogPageController>();
        QVERIFY(!tracker->logStartTracking());
        QCOMPARE(clock.running(), 0);

        QVERIFY(choose("projectDropdown", 0));
        QTRY_VERIFY(tracker->project());
        QCOMPARE(*tracker->project()->id, qint64(121212));
        QCOMPARE(textOf("timerText", app.onScreen("pickerTimer")), QStringLiteral("00:00:00"));
        QVERIFY(app.clickNamed("startLogButton"));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/create_log"}));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        QCOMPARE(textOf("timerText", app.onScreen("trackerTimer")), QStringLiteral("00:00"));
        QVERIFY(app.onScreen("trackerTimer")->property("running").toBool());
        QCOMPARE(textOf("factValue", app.onScreen("projectFact")), QStringLiteral("Sample Project 1"));

        // The counter follows the clock, however late the tick.
        clock.advance(75, 400);
        QTRY_COMPARE(textOf("timerText", app.onScreen("trackerTimer")), QStringLiteral("01:15"));
        QVERIFY(!app.screenshot("money-04-tracker-running-en").isEmpty());

        // Pause: "continueText" with the play icon, on the screen and the card.
        QVERIFY(app.clickNamed("pauseContinueButton"));
        QTRY_VERIFY(!tracker->startTracking());
        QCOMPARE(app.onScreen("pauseContinueButton")->property("text").toString(), t("continueText"));
        QCOMPARE(app.onScreen("pauseContinueButton")->property("iconPath").toString(),
                 QStringLiteral("assets/icons/play.svg"));
        clock.wait(30);
        QCOMPARE(textOf("timerText", app.onScreen("trackerTimer")), QStringLiteral("01:15"));
        QVERIFY(!app.screenshot("money-05-tracker-paused-en").isEmpty());

        router().back();
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QQuickItem *card = app.onScreen("dashboardTimerWidget");
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(textOf("trackerButtonLabel", app.find("cardPauseButton", card)), t("continueText"));
        QCOMPARE(app.find("cardPauseButton", card)->property("iconPath").toString(),
                 QStringLiteral("assets/icons/play.svg"));
        // An empty note shows "--".
        QCOMPARE(textOf("cardNote", card), f("taskNote", "--"));
        QCOMPARE(textOf("timerText", app.find("cardTimer", card)), QStringLiteral("01:15"));
        QCOMPARE(textOf("trackerButtonLabel", app.onScreen("trackerAction")), QString("<no trackerButtonLabel>"));
        QVERIFY(!app.screenshot("money-06-dashboard-timer-card-en").isEmpty());
        switchToTurkish();
        QTRY_COMPARE(textOf("trackerButtonLabel", app.find("cardPauseButton", card)), t("continueText"));
        QVERIFY(!app.screenshot("money-06-dashboard-timer-card-tr").isEmpty());

        // Continue from the card; a note typed on the tracker screen shows on the card.
        QVERIFY(app.click(app.find("cardPauseButton", card)));
        QTRY_VERIFY(tracker->startTracking());
        // "showTracker" opens the open track (the card above has pushed the
        // button below the window's edge: scrolled to first).
        QVERIFY(app.revealAndClick(app.onScreen("trackerAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        QVERIFY(!app.screenshot("money-04-tracker-running-tr").isEmpty());
        QQuickItem *area = app.find("textArea", app.onScreen("logNoteField"));
        area->forceActiveFocus();
        for (const char ch : QByteArray("Design"))
            QTest::keyClick(app.view.get(), ch);
        QTRY_COMPARE(tracker->titleController()->text(), QStringLiteral("Design"));
        router().back();
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_COMPARE(textOf("cardNote", app.onScreen("dashboardTimerWidget")), f("taskNote", "Design"));

        // Finish from the card: the card goes, the notes are empty.
        clock.advance(10);
        QVERIFY(app.revealAndClick(app.find("cardFinishButton", app.onScreen("dashboardTimerWidget"))));
        QTRY_VERIFY(!tracker->logStartTracking());
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_VERIFY(!app.onScreen("dashboardTimerWidget")->isVisible());
        QCOMPARE(app.onScreen("dashboardTimerWidget")->height(), 0.0);
        QCOMPARE(tracker->titleController()->text(), QString());
        QCOMPARE(clock.running(), 0);
        QVERIFY(app.revealAndClick(app.onScreen("trackerAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QCOMPARE(app.find("textArea", app.onScreen("notesField"))->property("text").toString(), QString());
        QCOMPARE(chosenIndex("projectDropdown"), -1);
        QVERIFY(!app.screenshot("money-03-picker-tr").isEmpty());
    }

    void spaceAndEscapeOnTheTracker()
    {
        startInExampleMode();
        auto *tracker = Get::find<LogPageController>();
        tracker->setTargetProject(121213);
        router().push(QStringLiteral("/create_log_project_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QCOMPARE(chosenIndex("projectDropdown"), 1);
        QVERIFY(app.clickNamed("startLogButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        QVERIFY(app.settle());
        QTest::keyClick(app.view.get(), Qt::Key_Space);
        QTRY_VERIFY(!tracker->startTracking());
        QTest::keyClick(app.view.get(), Qt::Key_Space);
        QTRY_VERIFY(tracker->startTracking());
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QVERIFY(tracker->logStartTracking());
    }

    // --- transactions ---------------------------------------------------------

    void createdTransactionAppearsFirstWithItsSign_data()
    {
        QTest::addColumn<int>("type");   // 0 income, 1 outcome
        QTest::addColumn<int>("status"); // 0 pending, 1 paid, 2 canceled
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("balance");
        QTest::newRow("income paid") << 0 << 1 << "250" << "$250" << "$4050.0";
        QTest::newRow("income pending") << 0 << 0 << "250" << "$250" << "$3800.0";
        QTest::newRow("outcome paid") << 1 << 1 << "250" << "-$250" << "$3550.0";
        QTest::newRow("outcome canceled") << 1 << 2 << "40" << "-$40" << "$3800.0";
        QTest::newRow("income canceled") << 0 << 2 << "40" << "$40" << "$3800.0";
        QTest::newRow("outcome pending") << 1 << 0 << "12.5" << "-$12" << "$3800.0";
    }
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
        QVERIFY(app.type("priceField", typed));
        QCOMPARE(chosenIndex("currencyDropdown"), 0);
        QVERIFY(choose("typeDropdown", type));
        QVERIFY(choose("statusDropdown", status));
        QVERIFY(choose("projectDropdown", 1));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/transaction_list"}));
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTRY_COMPARE(cards().size(), 3);
        QQuickItem *first = cards().first();
        QCOMPARE(first->property("title").toString(), QStringLiteral("Hosting"));
        QCOMPARE(first->property("priceText").toString(), shown);
        QCOMPARE(first->property("negative").toBool(), type == 1);
        QCOMPARE(textOf("transactionProject", first), QStringLiteral("Sample Project 2"));
        QCOMPARE(textOf("transactionStatus", first), t(status == 0 ? "pending" : status == 1 ? "paid" : "canceled"));
        router().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_COMPARE(textOf("balanceText"), balance);
    }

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
        QCOMPARE(app.find("textField", app.onScreen("priceField"))->property("text").toString(), QStringLiteral("100"));
        QCOMPARE(chosenIndex("typeDropdown"), 1);
        QCOMPARE(chosenIndex("statusDropdown"), 0);
        QCOMPARE(chosenIndex("projectDropdown"), 1);
        QVERIFY(textOf("dateText", app.onScreen("dateField")) != t("selectDate"));
        QVERIFY(!app.screenshot("money-07-edit-transaction-en").isEmpty());
        // Back out without saving, then add a new one from the list: nothing
        // of the edit is left in the create form, and nothing is saved unseen.
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTest::keyClick(app.view.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createTransactionScreen"));
        QCOMPARE(app.find("textField", app.onScreen("titleField"))->property("text").toString(), QString());
        QCOMPARE(chosenIndex("typeDropdown"), -1);
        QCOMPARE(chosenIndex("statusDropdown"), -1);
        QCOMPARE(chosenIndex("projectDropdown"), -1);
        QCOMPARE(chosenIndex("currencyDropdown"), 0);
        QCOMPARE(textOf("dateText", app.onScreen("dateField")), t("selectDate"));
        QVERIFY(!app.screenshot("money-08-create-transaction-en").isEmpty());
        QVERIFY(app.type("titleField", "Ab"));
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(errorUnder("titleField"), t("enterMoreLetter3"));
        QCOMPARE(errorUnder("priceField"), t("fieldIsRequired"));
        QCOMPARE(errorUnder("typeDropdown"), QStringLiteral("This field is required"));
        QCOMPARE(errorUnder("statusDropdown"), QStringLiteral("This field is required"));
        QCOMPARE(errorUnder("projectDropdown"), QStringLiteral("This field is required"));
        QCOMPARE(errorUnder("currencyDropdown"), QString());
        QCOMPARE(router().currentRoute(), QStringLiteral("/create_transaction"));
        QCOMPARE(Get::find<TransactionController>()->transactions().size(), std::size_t(2));
        QVERIFY(!app.screenshot("money-09-create-transaction-errors-en").isEmpty());
        switchToTurkish();
        QVERIFY(app.clickNamed("formActionBar"));
        QTRY_COMPARE(errorUnder("typeDropdown"), t("fieldIsRequired"));
        QVERIFY(!app.screenshot("money-09-create-transaction-errors-tr").isEmpty());
    }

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
        QCOMPARE(Get::find<TransactionController>()->findTransaction(121213), RecordPtr<TransactionObject>());
    }

    // --- charts and what is owed ----------------------------------------------

    void chartsAndOwedFollowAKnownFixture()
    {
        // "Now" is 2024-06-15 12:00 on the test clock.
        clock.current = QDateTime(QDate(2024, 6, 15), QTime(12, 0));
        const QJsonObject euro = json::currency(2, QStringLiteral("EUR"), QStringLiteral("€"));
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
        QCOMPARE(months[10].toMap().value("income").toDouble(), 1500.0); // May
        QCOMPARE(months[10].toMap().value("outcome").toDouble(), 200.0);
        QCOMPARE(months[11].toMap().value("income").toDouble(), 300.0); // June
        QCOMPARE(months[0].toMap().value("income").toDouble(), 0.0);
        const QVariantList weeks = dashboard->weeklyHours();
        QCOMPARE(weeks.size(), 12);
        QCOMPARE(weeks[11].toMap().value("hours").toDouble(), 3.0);
        QCOMPARE(weeks[5].toMap().value("hours").toDouble(), 1.5); // 2024-05-01 is 45 days back
        // The last seven days: 3 hours, 180 minutes; all logs: 280 minutes.
        QCOMPARE(textOf("smallCardValue", app.onScreen("lastSevenDaysCard")), f("minutesCount", "180"));
        QCOMPARE(dashboard->totalLogs(), QStringLiteral("280"));

        // Owed: $1000 in two invoices, the oldest 30 days old; €90. The
        // list is built after the dashboard's first frame, one entry at a time.
        QTRY_COMPARE(AppHarness::findAll(app.currentScreen(), QStringLiteral("owedEntry")).size(), 2);
        QList<QQuickItem *> owed = AppHarness::findAll(app.currentScreen(), QStringLiteral("owedEntry"));
        std::sort(owed.begin(), owed.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QCOMPARE(textOf("owedTotal", owed[0]), QStringLiteral("$1000.0"));
        QCOMPARE(textOf("owedLine", owed[0]), t("owedLine").replace("%1", "2").replace("%2", "30"));
        QCOMPARE(textOf("owedTotal", owed[1]), QStringLiteral("€90.0"));
        app.view->rootObject()->findChild<QQuickItem *>("dashboardScroll")->setProperty("contentY", 400);
        QVERIFY(!app.screenshot("money-13-dashboard-charts-en").isEmpty());

        // The charts follow the chosen currency.
        dashboard->changeCurrency();
        QTRY_COMPARE(dashboard->monthlyFlow().value(11).toMap().value("income").toDouble(), 80.0);
        QCOMPARE(dashboard->monthlyFlow().value(10).toMap().value("income").toDouble(), 0.0);
        switchToTurkish();
        QVERIFY(!app.screenshot("money-13-dashboard-charts-tr").isEmpty());

        // The oldest owed dollar invoice is a click away.
        QVERIFY(app.click(owed[0]));
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/edit_transaction?transaction_id=7"));
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        QCOMPARE(app.find("textField", app.onScreen("titleField"))->property("text").toString(), QStringLiteral("Invoice B"));
    }
};

QTEST_MAIN(TestMoneyScreens)
#include "tst_money_screens.moc"

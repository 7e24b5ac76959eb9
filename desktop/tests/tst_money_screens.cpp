// The dashboard and the tracker in a real 1280 x 800 offscreen window, against
// the scripted HTTPS service: the figures, quick actions and needed dialogs,
// and the tracker from the picker to the finish on a clock the test moves. Screenshots in English
// and Turkish go to BRIVANE_SCREENSHOT_DIR.

#include "money_screens_fixture.h"

#include <QGuiApplication>

using namespace brivane;
using namespace brivane::testing;
using namespace brivane::testing::money;

// Each test starts the program through the inherited fixture, in example mode or signed in with
// chosen records, then works it by clicks, keys and the router, and compares what the window shows
// with the controller, the router stack and the test clock. The steps of a test build on one
// another: the route, the open track and the language left by one step are where the next begins.
// QTRY checks wait for the window to catch up, and the plain compares after them read what must
// have settled by then.
class TestMoneyScreens : public QObject, public MoneyScreensFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so the test clock is in place
    // before a body starts the program.
    void init() { useTestClock(); }
    // Runs even when a check has returned early from a test, so no window or clock is left for the
    // next one.
    void cleanup() { closeWindowAndClock(); }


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
        // The start is at 30 days, so four clicks go full circle and the Turkish check below finds
        // 30 again. The balance is the same at all four stops.
        for (const QString &period : periods) {
            QVERIFY(app.clickNamed("periodButton"));
            // Waiting for the label before the next click keeps the clicks from running ahead of
            // the window.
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
        // The title and body columns hold translation keys, looked up when compared, so one row
        // serves both languages.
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
        // The second argument is empty in all four rows, so a row with the client still lacks a
        // project and gets the other dialog.
        startSignedIn(withClient ? QJsonArray{json::client(1, QStringLiteral("Acme"))} : QJsonArray{}, {});
        QVERIFY(app.clickNamed(button));
        QTRY_VERIFY(app.find("dialogBackdrop"));
        QCOMPARE(dialogTitle(), allTranslations().text(title));
        QCOMPARE(textOf("dialogMessage", app.find("dialogLayer")), allTranslations().text(body));
        // The row's values keep the pictures apart: false with "addTransactionAction" gives
        // "money-02-needed-0-addTransactionAction-en".
        QVERIFY(!app.screenshot(QStringLiteral("money-02-needed-%1-%2-en").arg(withClient).arg(button)).isEmpty());
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(router().currentRoute(), target);
        // One row is enough for the Turkish picture. The confirmed dialog has led to the client
        // form, so the test goes back first: the button it clicks again is on the dashboard.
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
        // That nothing happened cannot be waited for, as a QTRY check would pass at once. Queued
        // events are run first, so a wrongly started track would show in the checks below.
        AppHarness::drainEvents();
        QCOMPARE(router().currentRoute(), QStringLiteral("/create_log_project_list"));
        auto *tracker = Get::find<LogPageController>();
        QVERIFY(!tracker->logStartTracking());
        QCOMPARE(clock.running(), 0);

        QVERIFY(choose("projectDropdown", 0));
        // The project must have reached the controller before the next line dereferences it; on a
        // timeout this check leaves the test.
        QTRY_VERIFY(tracker->project());
        QCOMPARE(*tracker->project()->id, qint64(121212));
        // Choosing a project alone must not set the counter going.
        QCOMPARE(textOf("timerText", app.onScreen("pickerTimer")), QStringLiteral("00:00:00"));
        QVERIFY(app.clickNamed("startLogButton"));
        // The tracker takes the picker's place on the stack instead of covering it, which is why
        // one step back further down lands on the dashboard.
        QTRY_COMPARE(router().routes(), (QStringList{"/dashboard", "/create_log"}));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        QCOMPARE(textOf("timerText", app.onScreen("trackerTimer")), QStringLiteral("00:00"));
        QVERIFY(app.onScreen("trackerTimer")->property("running").toBool());
        QCOMPARE(textOf("factValue", app.onScreen("projectFact")), QStringLiteral("Sample Project 1"));

        // The counter follows the clock, however late the tick.
        clock.advance(75, 400);
        // 75 seconds are one full minute and 15 more, hence "01:15".
        QTRY_COMPARE(textOf("timerText", app.onScreen("trackerTimer")), QStringLiteral("01:15"));
        QVERIFY(!app.screenshot("money-04-tracker-running-en").isEmpty());

        // Pause: "continueText" with the play icon, on the screen and the card.
        QVERIFY(app.clickNamed("pauseContinueButton"));
        // startTracking() tells running from paused. logStartTracking() tells whether a track is
        // open at all, and is the one checked after the finish.
        QTRY_VERIFY(!tracker->startTracking());
        QCOMPARE(app.onScreen("pauseContinueButton")->property("text").toString(), t("continueText"));
        QCOMPARE(app.onScreen("pauseContinueButton")->property("iconPath").toString(),
                 QStringLiteral("assets/icons/play.svg"));
        // Time that passes during a pause must not be counted, so the text stays at "01:15".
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
        // textOf answers with this marker when the item holds no such label, so the compare proves
        // the label's absence.
        QCOMPARE(textOf("trackerButtonLabel", app.onScreen("trackerAction")), QString("<no trackerButtonLabel>"));
        QVERIFY(!app.screenshot("money-06-dashboard-timer-card-en").isEmpty());
        switchToTurkish();
        // The card found before the language switch is used again here: its texts must change in
        // place, without the card being rebuilt.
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
        // Key events go to the window, which hands them to the item with focus. Without this line
        // the letters would not reach the note.
        area->forceActiveFocus();
        for (const char ch : QByteArray("Design"))
            QTest::keyClick(app.view.get(), ch);
        // Letters arrive one by one; leaving the screen before the controller has the whole word
        // could cut the note short.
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
        // A hidden item keeps its height in Qt Quick, so the height is checked on its own: the
        // card must give up its room on the dashboard.
        QCOMPARE(app.onScreen("dashboardTimerWidget")->height(), 0.0);
        QCOMPARE(tracker->titleController()->text(), QString());
        QCOMPARE(clock.running(), 0);
        // The button that opened the running track above leads to the picker again, now that no
        // track is open.
        QVERIFY(app.revealAndClick(app.onScreen("trackerAction")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QCOMPARE(app.find("textArea", app.onScreen("notesField"))->property("text").toString(), QString());
        // An index of -1 means nothing is chosen: the finish has cleared the project along with
        // the note.
        QCOMPARE(chosenIndex("projectDropdown"), -1);
        QVERIFY(!app.screenshot("money-03-picker-tr").isEmpty());
    }

    void spaceAndEscapeOnTheTracker()
    {
        startInExampleMode();
        auto *tracker = Get::find<LogPageController>();
        // The target is set before the picker opens, so that the picker comes up with it chosen:
        // 121213 is at index 1, after 121212 at index 0.
        tracker->setTargetProject(121213);
        router().push(QStringLiteral("/create_log_project_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QCOMPARE(chosenIndex("projectDropdown"), 1);
        QVERIFY(app.clickNamed("startLogButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        // The keys below go to whatever the window shows, so the tracker screen must have settled
        // first.
        QVERIFY(app.settle());
        QTest::keyClick(app.view.get(), Qt::Key_Space);
        QTRY_VERIFY(!tracker->startTracking());
        QTest::keyClick(app.view.get(), Qt::Key_Space);
        QTRY_VERIFY(tracker->startTracking());
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        // Escape only leaves the screen; the track stays open behind the dashboard.
        QVERIFY(tracker->logStartTracking());
    }

    // --- transactions ---------------------------------------------------------

};

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included after
// it, or the program would not link.
QTEST_MAIN(TestMoneyScreens)
#include "tst_money_screens.moc"

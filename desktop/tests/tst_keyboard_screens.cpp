// Every screen family driven from the keyboard alone, in a real offscreen
// window against the scripted HTTPS service (or the samples of example
// mode): keys go to the window, never a mouse event. Each case takes its
// family's main action and the keys that family promises: Tab order with a
// visible focus, Enter to act and submit, Escape closing what is open before
// going back, arrows on the onboarding pages and the date wheels, context
// menus from the keyboard, F5 asking the service again. The focus states are
// grabbed in English and Turkish, small and large.

#include "keyboard_steps.h"
#include "money_screens_fixture.h"

#include "controllers/list_reload.h"
#include "controllers/parts/dashboard_choice.h"

#include <QGuiApplication>
#include <QWheelEvent>

using namespace brivane;
using namespace brivane::testing;
using namespace brivane::testing::money;

class TestKeyboardScreens : public QObject, public MoneyScreensFixture
{
    Q_OBJECT
    KeyboardSteps keys{app};

    QQuickItem *inWindow(const QString &name) const
    {
        return AppHarness::findItem(app.view->contentItem(), name, true);
    }
    bool dialogOpen() const { return app.find(QStringLiteral("dialogLayer"))->isVisible(); }


    void shots(const QString &name)
    {
        const QSize before = app.view->size();
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            app.view->resize(size);
            QVERIFY(app.settle());
            QVERIFY(!app.screenshot(QStringLiteral("keys-%1-%2x%3").arg(name).arg(size.width()).arg(size.height()))
                         .isEmpty());
        }
        app.view->resize(before);
        QVERIFY(app.settle());
    }

    // Example mode, entered as the sign-in screen's button does, on the
    // dashboard with the samples.
    void startExampleKeyboard()
    {
        app.reset({{"seen", false}});
        app.answer("GET", "/currencies/", 200, money::list(money::kCurrencies));
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        Get::find<CoreAuthController>()->exampleModeToggle();
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_COMPARE(textOf("balanceText"), QStringLiteral("$3800.0"));
        QVERIFY(app.settle());
    }

    void openWith(const QString &route, const QString &screen)
    {
        router().push(route);
        QTRY_COMPARE(app.screenName(), screen);
        QVERIFY(app.settle());
    }

private Q_SLOTS:
    void init() { useTestClock(); }
    void cleanup() { closeWindowAndClock(); }

    // Welcome: the splash's button, the pages turned by arrows, Page keys,
    // Home and End (clamped at both ends), then on to the sign-in start.
    void welcomeTurnsPagesAndLeavesFromTheKeyboard()
    {
        app.reset();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("splashScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("getStartedButton"));
        QVERIFY(keys.focusRingShown());
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("onboardingScreen"));
        QVERIFY(app.settle());

        struct Step { Qt::Key key; int page; };
        const Step steps[] = {{Qt::Key_Right, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                              {Qt::Key_PageUp, 0}, {Qt::Key_Left, 0}, {Qt::Key_End, 2}, {Qt::Key_Home, 0},
                              {Qt::Key_Right, 1}};
        for (const Step &step : steps) {
            keys.key(step.key);
            QTRY_COMPARE(app.currentScreen()->property("currentPage").toInt(), step.page);
            QTRY_COMPARE(app.onScreen("onboardingPager")->property("currentIndex").toInt(), step.page);
            QVERIFY2(keys.focusIn("continueWithEmailButton"), qPrintable(keys.focusPath()));
        }
        // The terms from the keyboard: opened by Enter, closed by Enter, the
        // same page still shown.
        QVERIFY(keys.tabTo("termsLinkStop"));
        QVERIFY(keys.focusRingShown());
        keys.key(Qt::Key_Return);
        QTRY_VERIFY(dialogOpen());
        QCOMPARE(textOf("dialogTitle", app.find("dialogLayer")), t("termsAndConditions"));
        keys.key(Qt::Key_Return);
        QTRY_VERIFY(!dialogOpen());
        QCOMPARE(app.currentScreen()->property("currentPage").toInt(), 1);

        // Past the last link of the page, Tab goes on to the next page's
        // button, and the pager shows that page.
        QVERIFY(keys.tabTo("continueWithEmailButton"));
        QTRY_COMPARE(app.currentScreen()->property("currentPage").toInt(), 2);
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
    }

    // Clients: the menu to the list, a card's context menu, Delete asking
    // first (Escape keeps the client, Enter deletes it), Enter opening the
    // next one, its options sheet closed by Escape before Escape goes back.
    void clientsFromTheKeyboard()
    {
        startExampleKeyboard();
        QVERIFY(keys.tabTo("navigationItem1"));
        QVERIFY(keys.focusRingShown());
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QVERIFY(app.settle());
        const QStringList before = keys.cardTitles("clientCard");
        QVERIFY(before.size() >= 2);

        QVERIFY(keys.tabTo("clientCard"));
        QVERIFY(keys.focusRingShown());
        shots("client-card-focused-en");
        keys.key(Qt::Key_Menu);
        QTRY_VERIFY(!keys.menuEntries().isEmpty());
        QCOMPARE(keys.menuEntries(), (QStringList{"menuOpen", "menuEdit", "menuDelete"}));
        shots("client-card-menu-en");
        keys.key(Qt::Key_Escape);
        QTRY_VERIFY(keys.menuEntries().isEmpty());
        QCOMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QTRY_VERIFY(keys.focusIn("clientCard"));

        keys.key(Qt::Key_Delete);
        QTRY_VERIFY(dialogOpen());
        // Tab goes round the dialog's buttons, never to the page behind it.
        for (int i = 0; i < 4; ++i) {
            keys.key(Qt::Key_Tab);
            QVERIFY2(keys.focusIn("dialogLayer"), qPrintable(keys.focusPath()));
            QVERIFY(keys.focusRingShown() || keys.focused()->property("visualFocus").toBool());
        }
        keys.key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogOpen());
        QCOMPARE(keys.cardTitles("clientCard"), before);
        QTRY_VERIFY(keys.focusIn("clientCard"));
        keys.key(Qt::Key_Delete);
        QTRY_VERIFY(dialogOpen());
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(keys.cardTitles("clientCard").size(), before.size() - 1);
        QTRY_VERIFY(!dialogOpen());

        QVERIFY(keys.tabTo("clientCard"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("appBarTrailingArea"));
        keys.key(Qt::Key_Return);
        QTRY_VERIFY(inWindow("optionEditClient"));
        QTRY_VERIFY(keys.focusIn("optionEditClient"));
        keys.key(Qt::Key_Escape);
        QTRY_VERIFY(!inWindow("optionEditClient"));
        QCOMPARE(app.screenName(), QStringLiteral("clientDetailScreen"));
        keys.key(Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
    }

    // A client's form: Tab leaves the notes (no tab character in them),
    // Shift+Tab comes back, Ctrl+Enter there saves the client.
    void clientFormSubmitsFromItsNotes()
    {
        startExampleKeyboard();
        openWith(QStringLiteral("/client_list"), QStringLiteral("clientListScreen"));
        keys.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createClientScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("clientNameField"));
        keys.typeText(QStringLiteral("Keyboard Client"));
        QVERIFY(keys.tabTo("clientNotesField"));
        keys.typeText(QStringLiteral("first line"));
        keys.key(Qt::Key_Tab);
        QTRY_VERIFY(!keys.focusIn("clientNotesField"));
        QCOMPARE(textOf("textArea", app.onScreen("clientNotesField")), QStringLiteral("first line"));
        QVERIFY(keys.tabTo("clientNotesField", false));
        shots("client-form-notes-focused-en");
        keys.key(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
        QTRY_VERIFY(keys.cardTitles("clientCard").contains(QStringLiteral("Keyboard Client")));
    }

    // Projects: a date field's wheels from the keyboard (Up, Down, Page
    // keys, Left and Right between wheels) and the mouse wheel; Enter closes
    // the picker with the focus back on the field, which shows the date.
    void projectDateWheelsTurnByKeysAndWheel()
    {
        startExampleKeyboard();
        openWith(QStringLiteral("/project_list"), QStringLiteral("projectListScreen"));
        keys.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createProjectScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("dateBoxArea"));
        QQuickItem *box = keys.focused();
        keys.key(Qt::Key_Return);
        QTRY_VERIFY(keys.focusIn("monthWheel"));
        QQuickItem *months = inWindow("monthWheel");
        QQuickItem *days = inWindow("dayWheel");
        QQuickItem *years = inWindow("yearWheel");
        QVERIFY(app.settle());
        shots("project-date-wheels-en");

        const int month = months->property("currentIndex").toInt();
        keys.key(Qt::Key_Down);
        QTRY_COMPARE(months->property("currentIndex").toInt(), (month + 1) % 12);
        keys.key(Qt::Key_Up);
        QTRY_COMPARE(months->property("currentIndex").toInt(), month);
        keys.key(Qt::Key_Right);
        QTRY_VERIFY(keys.focusIn("dayWheel"));
        days->setProperty("currentIndex", 0);
        keys.key(Qt::Key_PageDown);
        QTRY_COMPARE(days->property("currentIndex").toInt(), 5);
        keys.key(Qt::Key_PageUp);
        QTRY_COMPARE(days->property("currentIndex").toInt(), 0);
        keys.key(Qt::Key_Right);
        QTRY_VERIFY(keys.focusIn("yearWheel"));

        // One notch towards the user turns the year one step on.
        const int year = years->property("currentIndex").toInt();
        const QPointF at = years->mapToScene(QPointF(years->width() / 2, years->height() / 2));
        QWheelEvent notch(at, app.view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(app.view.get(), &notch);
        QTRY_COMPARE(years->property("currentIndex").toInt(), year + 1);

        keys.key(Qt::Key_Return);
        QTRY_VERIFY(!inWindow("monthWheel"));
        QTRY_COMPARE(keys.focused(), box);
        const QString shown = textOf("dateText", box->parentItem());
        QVERIFY2(shown.startsWith(QStringLiteral("%1/01/").arg(month + 1, 2, 10, QLatin1Char('0'))), qPrintable(shown));
        QVERIFY(shown.endsWith(years->property("model").toList().value(year + 1).toString()));
    }

    // Transactions: the form filled from the keyboard (drop-downs by their
    // arrow keys) and sent by Enter in a one-line field; the list's card
    // then has a context menu that edits or deletes it.
    void transactionFormSubmitsOnEnter()
    {
        startExampleKeyboard();
        openWith(QStringLiteral("/transaction_list"), QStringLiteral("transactionListScreen"));
        const int before = int(keys.cardTitles("transactionCard").size());
        keys.key(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createTransactionScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("titleField"));
        keys.typeText(QStringLiteral("Keyboard invoice"));
        QVERIFY(keys.tabTo("priceField"));
        keys.typeText(QStringLiteral("120"));
        for (const char *dropdown : {"typeDropdown", "statusDropdown", "projectDropdown"}) {
            QVERIFY(keys.tabTo(QLatin1String(dropdown)));
            keys.key(Qt::Key_Down);
            QTRY_VERIFY(app.onScreen(QLatin1String(dropdown))->property("selectedIndex").toInt() >= 0);
        }
        QVERIFY(keys.tabTo("titleField", false));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTRY_COMPARE(int(keys.cardTitles("transactionCard").size()), before + 1);
        QVERIFY(keys.cardTitles("transactionCard").contains(QStringLiteral("Keyboard invoice")));

        QVERIFY(keys.tabTo("transactionCard"));
        keys.key(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(!keys.menuEntries().isEmpty());
        QCOMPARE(keys.menuEntries(), (QStringList{"menuEdit", "menuDelete"}));
        keys.key(Qt::Key_Down);
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("editTransactionScreen"));
    }

    // The tracker: from the dashboard's quick action to a running track
    // without the mouse (a project picked by its arrow key, Ctrl+Enter in
    // the notes starts), then the dashboard's timer card and its menu.
    void trackerStartsAndItsCardAnswersTheMenuKey()
    {
        startExampleKeyboard();
        QVERIFY(keys.tabTo("trackerAction"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("selectProjectListScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("projectDropdown"));
        keys.key(Qt::Key_Down);
        auto *tracker = Get::find<LogPageController>();
        QTRY_VERIFY(tracker->project());
        QVERIFY(keys.tabTo("notesField"));
        keys.typeText(QStringLiteral("by keys"));
        keys.key(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createLogScreen"));
        QVERIFY(tracker->logStartTracking());

        router().replaceAll(QStringLiteral("/dashboard"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("timerCardArea"));
        QVERIFY(keys.focusRingShown());
        keys.key(Qt::Key_Menu);
        QTRY_VERIFY(!keys.menuEntries().isEmpty());
        QCOMPARE(keys.menuEntries(), (QStringList{"menuPauseTrack", "menuFinishTrack", "menuOpenTracker"}));
        shots("timer-card-menu-en");
        keys.key(Qt::Key_Down);
        keys.key(Qt::Key_Return);
        QTRY_VERIFY(!tracker->startTracking());
        QVERIFY(tracker->logStartTracking());
    }

    // The dashboard keeps the currency and the period chosen from the
    // keyboard for the next start.
    void dashboardRemembersItsCurrencyAndPeriod()
    {
        startSignedIn({json::client(1, QStringLiteral("Acme"))}, {json::project(1, QStringLiteral("Site"), 1)});
        QTRY_VERIFY(textOf("balanceText").startsWith(QStringLiteral("$")));
        QVERIFY(keys.tabTo("balanceButtonArea"));
        QVERIFY(keys.focusRingShown());
        keys.key(Qt::Key_Return);
        QTRY_VERIFY(textOf("balanceText").startsWith(QStringLiteral("€")));
        QVERIFY(keys.tabTo("periodButtonArea"));
        keys.key(Qt::Key_Space);
        QTRY_COMPARE(textOf("periodText"), f("lastNDays", "365"));
        shots("dashboard-period-focused-en");

        app.restartProgram();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QTRY_VERIFY(textOf("balanceText").startsWith(QStringLiteral("€")));
        QCOMPARE(textOf("periodText"), f("lastNDays", "365"));
    }

    // F5 and Ctrl+R read the lists again: what the service has now shows;
    // a refused request keeps the list and says why through the service's
    // dialog; the operation reports each outcome to its caller.
    void reloadReadsTheListsAgainAndKeepsThemOnFailure()
    {
        startSignedIn({json::client(1, QStringLiteral("Acme"))}, {});
        openWith(QStringLiteral("/client_list"), QStringLiteral("clientListScreen"));
        QTRY_COMPARE(keys.cardTitles("clientCard"), QStringList{"Acme"});

        app.answer("GET", "/clients/", 200, money::list({json::client(1, QStringLiteral("Acme")),
                                                        json::client(2, QStringLiteral("Babbage"))}));
        keys.key(Qt::Key_F5);
        QTRY_COMPARE(keys.cardTitles("clientCard"), (QStringList{"Acme", "Babbage"}));

        app.answer("GET", "/clients/", 200, money::list({json::client(3, QStringLiteral("Curie"))}));
        keys.key(Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(keys.cardTitles("clientCard"), QStringList{"Curie"});

        app.answer("GET", "/clients/", 500, QJsonObject{{"message", "down for maintenance"}});
        const ApiResult<Done> refused = QCoro::waitFor(ListReload::reloadLists({QStringLiteral("clients")}));
        QVERIFY(refused.failedWith(ApiErrorKind::Refused));
        QCOMPARE(keys.cardTitles("clientCard"), QStringList{"Curie"});
        QTRY_VERIFY(dialogOpen());
        keys.key(Qt::Key_Return);
        QTRY_VERIFY(!dialogOpen());

        const ApiResult<Done> unknown = QCoro::waitFor(ListReload::reloadLists({QStringLiteral("invoices")}));
        QVERIFY(unknown.failedWith(ApiErrorKind::Malformed));
        app.answer("GET", "/clients/", 200, money::list({json::client(3, QStringLiteral("Curie"))}));
        QVERIFY(QCoro::waitFor(ListReload::reloadLists({QStringLiteral("clients"), QStringLiteral("projects")})).ok());
    }

    // Settings and suggestions: a settings tile opens the language sheet
    // from the keyboard and Escape closes it; Escape leaves the suggestions.
    void settingsAndSuggestionsAnswerEnterAndEscape()
    {
        startSignedIn({}, {});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        QVERIFY(keys.tabTo("appBarTrailingArea"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("settingsScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo("settingsTile_language"));
        QVERIFY(keys.focusRingShown());
        shots("settings-cell-focused-en");
        keys.key(Qt::Key_Return);
        QTRY_VERIFY(inWindow("languageSheetLayer"));
        QTRY_VERIFY(keys.focusIn("languageSheetLayer"));
        keys.key(Qt::Key_Escape);
        QTRY_VERIFY(!inWindow("languageSheetLayer"));
        QCOMPARE(app.screenName(), QStringLiteral("settingsScreen"));

        openWith(QStringLiteral("/suggest_feature_list"), QStringLiteral("suggestFeatureListScreen"));
        keys.key(Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
    }

    // Every Tab stop of a screen shows the focus ring, and a full round of
    // Tab comes back to where it started (nothing swallows the key).
    void everyTabStopShowsTheRing_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::newRow("dashboard") << "/dashboard" << "dashboardScreen";
        QTest::newRow("client list") << "/client_list" << "clientListScreen";
        QTest::newRow("client form") << "/create_client" << "createClientScreen";
        QTest::newRow("client detail") << "/client_detail?client_id=121212" << "clientDetailScreen";
        QTest::newRow("project list") << "/project_list" << "projectListScreen";
        QTest::newRow("project form") << "/create_project" << "createProjectScreen";
        QTest::newRow("project detail") << "/project_detail?project_id=121212" << "projectDetailScreen";
        QTest::newRow("transaction list") << "/transaction_list" << "transactionListScreen";
        QTest::newRow("transaction form") << "/create_transaction" << "createTransactionScreen";
        QTest::newRow("project picker") << "/create_log_project_list" << "selectProjectListScreen";
        QTest::newRow("suggestions") << "/suggest_feature_list" << "suggestFeatureListScreen";
        QTest::newRow("set-aside changes") << "/pending-changes" << "pendingChangesScreen";
    }

    void everyTabStopShowsTheRing()
    {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        startExampleKeyboard();
        if (route != QLatin1String("/dashboard"))
            openWith(route, screen);
        keys.key(Qt::Key_Tab);
        QQuickItem *first = keys.focused();
        QVERIFY(first);
        QStringList seen;
        for (int stop = 0; stop < 80; ++stop) {
            QVERIFY(app.settle());
            QVERIFY2(keys.focusRingShown(), qPrintable(QStringLiteral("no ring on stop %1: %2").arg(stop).arg(keys.focusPath())));
            seen.append(keys.focusPath());
            keys.key(Qt::Key_Tab);
            QCOMPARE(app.screenName(), screen);
            if (keys.focused() == first)
                return;
        }
        QFAIL(qPrintable(QStringLiteral("Tab never came round: ") + seen.join(QLatin1String(" | "))));
    }

    // The focus states in Turkish too.
    void focusIsShownInTurkish()
    {
        startExampleKeyboard();
        switchToTurkish();
        openWith(QStringLiteral("/project_list"), QStringLiteral("projectListScreen"));
        QVERIFY(keys.tabTo("projectCard"));
        keys.key(Qt::Key_Menu);
        QTRY_VERIFY(!keys.menuEntries().isEmpty());
        QCOMPARE(keys.menuEntries(), (QStringList{"menuOpen", "menuEdit", "menuDelete", "menuFinish"}));
        shots("project-card-menu-tr");
        keys.key(Qt::Key_Escape);
        QTRY_VERIFY(keys.menuEntries().isEmpty());
        // An icon without text says what it does when the keyboard reaches it.
        QVERIFY(keys.tabTo("deleteProjectButton"));
        QTRY_VERIFY(KeyboardSteps::fullyShown(AppHarness::withText(app.view->contentItem(), t("deleteProject"))));
        shots("project-delete-tooltip-tr");
    }
};

QTEST_MAIN(TestKeyboardScreens)
#include "tst_keyboard_screens.moc"

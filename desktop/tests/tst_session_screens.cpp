// The borders between sessions in a real offscreen window, against the
// scripted HTTPS service: a password typed for one address or account is
// never offered on another form, and example mode is entered with its
// samples every time and left from every screen it reaches.

#include "controllers/auth_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "settings_test_support.h"

#include <QJsonArray>

using namespace brivane;
using namespace brivane::testing;

namespace {
// Drives the program through its window and checks what remains when one session ends and another
// begins. Each test resets the harness with stored preferences, scripts service answers where it
// needs them, starts the window and then acts by clicks and typing; results are read from the
// screens, the router and the controllers. The helpers hold the shared steps and expect the caller
// to be on the right screen already. Resetting at the start and tearing down in cleanup() keep the
// tests apart, since all of them share one harness. The record here is the account that signs in
// after Ada.
const QJsonObject kOtherUser{{"id", 8}, {"name", "Grace"}, {"email", "grace@example.com"}, {"language", "en"}};
} // namespace

class TestSessionScreens : public QObject
{
    Q_OBJECT
    AppHarness app;

    Router &router() { return Router::instance(); }
    // Looked up on each call, so no controller pointer is held across app.reset() and
    // app.tearDown().
    static MobileAuthController *mobileAuth() { return Get::find<MobileAuthController>(); }
    static CoreAuthController *session() { return Get::find<CoreAuthController>(); }

    // Reads the input inside the named field, that is, what the user sees. The tests check the
    // controller's text separately, because either one could keep an old password.
    QString fieldText(const char *field) { return textOf(app.find(QStringLiteral("textField"), app.onScreen(field))); }
    // The message under a field; the tests expect an empty string when the form has nothing to
    // complain about.
    QString fieldMessage(const char *field)
    {
        return textOf(app.find(QStringLiteral("errorText"), app.onScreen(field)));
    }
    // The number on a dashboard card as text, which is why the counts are compared with strings
    // such as "2".
    QString smallCard(const char *card)
    {
        return textOf(app.find(QStringLiteral("smallCardValue"), app.onScreen(QLatin1String(card))));
    }

    // Searches the current screen only, not the whole window. It reports the click and nothing
    // more: the caller waits for the route or screen that should follow.
    bool goBackWithTheChevron()
    {
        return app.click(app.find(QStringLiteral("appBarLeading"), app.currentScreen()));
    }

    // Ada's stored session, confirmed by the service; the hand-off opens
    // the dashboard.
    bool startAsAda(const std::function<void()> &script = {})
    {
        // The stored token makes this a signed-in start. The tests that pass no credentials to
        // reset() land on the sign-in screen instead.
        app.reset({{"seen", false}}, {{QStringLiteral("token"), QStringLiteral("Bearer t0k3n")}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        app.answer("POST", "/set-user-fields", 200, QJsonObject{{"result", true}});
        // Runs after the two basic answers and before the window starts, so the records a test
        // adds are in place when the dashboard asks for them.
        if (script)
            script();
        if (!app.startWindow())
            return false;
        // settle() is tried only once the dashboard is showing. After ten seconds the result is
        // false, not a failed check, so callers wrap the call in QVERIFY.
        return QTest::qWaitFor([this] { return app.screenName() == QLatin1String("dashboardScreen") && app.settle(); },
                               10000);
    }

    // The expected screen is a parameter because one item can lead to two places: item 4 opens
    // settingsScreen for an account and restrictedScreen in example mode. The checks return from
    // this helper only; a failure is recorded, but the calling test goes on to its next line.
    void openFromMenu(int item, const char *screen)
    {
        QVERIFY(app.clickNamed(QStringLiteral("navigationItem%1").arg(item)));
        QTRY_COMPARE(app.screenName(), QLatin1String(screen));
        QVERIFY(app.settle());
    }

    // Goes through the menu even if the settings are already open, as they are in the password
    // test, so pressing item 4 there has to leave the same screen showing. It ends on a settled
    // sign-in screen that can be typed into at once.
    void signOutFromSettings()
    {
        openFromMenu(4, "settingsScreen");
        QVERIFY(app.clickNamed("logoutButton"));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        // The stack must hold /auth alone: a route left beneath it would let the signed-out user
        // go back into the account.
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QVERIFY(app.settle());
    }

    // Needs the sign-in screen and ends on the dashboard. The comparison with a single route shows
    // that the dashboard replaces the sign-in screen and is not pushed over it.
    void pressLetMeLookAround()
    {
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.clickNamed("exampleModeButton"));
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(app.settle());
    }

    // The samples are 2 projects, 3 clients and 2 transactions. After an account with 1 project
    // and 1 client, leftovers would show as 1 and 1, or as 3 and 4 if the samples were added to
    // them, so the exact numbers matter.
    void expectTheSamples()
    {
        QTRY_COMPARE(smallCard("projectsCard"), QStringLiteral("2"));
        QCOMPARE(smallCard("clientsCard"), QStringLiteral("3"));
        QCOMPARE(smallCard("transactionsCard"), QStringLiteral("2"));
        QVERIFY(app.onScreen("dashboardExampleModeWarning")->isVisible());
    }

private Q_SLOTS:
    // QtTest runs this after each test function, also after one that a failed check ended early.
    // The network is settled first, so no request is still under way when the harness goes.
    void cleanup()
    {
        settleNetwork(app);
        app.tearDown();
    }

    // A wrong password typed on the sign-in form of one address is not in
    // the sign-up form of the next address.
    void aPasswordTypedForOneAddressIsNotOfferedForAnother()
    {
        app.reset({{"seen", false}});
        // This answer chooses the next form: true leads to loginScreen, false to signUpScreen. The
        // test uses both, one for each address.
        app.answer("POST", "/check-email", 200, QJsonObject{{"result", true}});
        app.answer("POST", "/login", 401, QJsonObject{{"message", "These credentials do not match our records."}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.type("emailField", "ada@example.com"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("loginScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("passwordField", "wrong-password"));
        QVERIFY(app.clickNamed("signInButton"));
        QTRY_VERIFY(app.onScreen("dialogConfirm"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        // Still the same form: what was typed stays to be corrected.
        QCOMPARE(fieldText("passwordField"), QStringLiteral("wrong-password"));

        QVERIFY(goBackWithTheChevron());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        // Asked of the controller because the form is no longer on screen: leaving has to clear
        // the text, not just the opening of the next form.
        QCOMPARE(mobileAuth()->passwordInput()->text(), QString());
        // The next address is unknown to the service, so the same button now leads to the sign-up
        // form, whose password field has the same name as the one on the sign-in form.
        app.answer("POST", "/check-email", 200, QJsonObject{{"result", false}});
        QVERIFY(app.settle());
        QVERIFY(app.type("emailField", "grace@example.com"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("signUpScreen"));
        QVERIFY(app.settle());
        QCOMPARE(fieldText("passwordField"), QString());
        // An empty field must not arrive with a message either, as if the new user had already
        // left it blank.
        QCOMPARE(fieldMessage("passwordField"), QString());
        QCOMPARE(mobileAuth()->passwordInput()->text(), QString());
        QVERIFY(!app.screenshot("session-sign-up-after-wrong-sign-in-en").isEmpty());
    }

    // New passwords typed (and refused as different) by one account are not
    // in the next account's password form.
    void newPasswordsOfOneAccountAreNotInTheNextAccountsForm()
    {
        QVERIFY(startAsAda());
        openFromMenu(4, "settingsScreen");
        QVERIFY(app.click(app.onScreen("settingsTile_password")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("changePasswordScreen"));
        QVERIFY(app.settle());
        // Two different passwords, so the form refuses them and puts a message on the second
        // field. Both texts and that message are looked for again in the next account's form.
        QVERIFY(app.type("newPasswordField", "Secret1"));
        QVERIFY(app.type("repeatedPasswordField", "Other22"));
        QVERIFY(app.clickNamed("changePasswordButton"));
        QTRY_COMPARE(fieldMessage("repeatedPasswordField"), tr_("passwordShouldBeSame"));
        QVERIFY(goBackWithTheChevron());
        QTRY_COMPARE(app.screenName(), QStringLiteral("settingsScreen"));
        signOutFromSettings();

        // Grace signs in on the same machine.
        app.answer("POST", "/check-email", 200, QJsonObject{{"result", true}});
        app.answer("POST", "/login", 200, QJsonObject{{"token", "grace"}});
        // Takes the place of Ada's record from startAsAda(), so that the account behind the new
        // token is Grace.
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kOtherUser}});
        QVERIFY(app.type("emailField", "grace@example.com"));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("loginScreen"));
        QVERIFY(app.settle());
        QCOMPARE(fieldText("passwordField"), QString());
        QVERIFY(app.type("passwordField", "grace-pass"));
        QVERIFY(app.clickNamed("signInButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(app.settle());
        openFromMenu(4, "settingsScreen");
        QVERIFY(app.click(app.onScreen("settingsTile_password")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("changePasswordScreen"));
        QVERIFY(app.settle());
        // Shows first that the form belongs to the new account; the empty fields checked below are
        // then hers.
        QVERIFY(textOf(app.onScreen("changingLine")).contains(QStringLiteral("grace@example.com")));
        QCOMPARE(fieldText("newPasswordField"), QString());
        QCOMPARE(fieldText("repeatedPasswordField"), QString());
        QCOMPARE(fieldMessage("repeatedPasswordField"), QString());
        // The form could look empty while the controller still held the old text, so both are
        // checked.
        QCOMPARE(mobileAuth()->newPasswordInput()->text(), QString());
        QCOMPARE(mobileAuth()->repeatedPasswordInput()->text(), QString());
        QVERIFY(!app.screenshot("session-change-password-next-account-en").isEmpty());
    }

    // After an account with records signs out, example mode shows every
    // sample at the first press and at every later one, however it was left
    // (the dashboard's clear button, or the restricted screen's way to
    // signing in, which leaves the flag on).
    void exampleModeAfterSignOutShowsTheSamplesEveryTime()
    {
        // One client and one project, numbers that differ from the samples' 3 and 2, so the two
        // sets can be told apart on the cards.
        QVERIFY(startAsAda([this] {
            app.answer("GET", "/clients/", 200, QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "Grace"}}}}});
            app.answer("GET", "/projects/", 200,
                       QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 5}, {"name", "Compiler"}, {"client_id", 1},
                                                                   {"status", "Active"}}}}});
        }));
        // The account's records must really have been loaded before the sign-out; otherwise the
        // sample counts afterwards would prove nothing about leftovers.
        QTRY_COMPARE(smallCard("projectsCard"), QStringLiteral("1"));
        QTRY_COMPARE(smallCard("clientsCard"), QStringLiteral("1"));
        signOutFromSettings();

        pressLetMeLookAround();
        expectTheSamples();
        QVERIFY(!app.screenshot("session-example-after-sign-out-en").isEmpty());

        // Left with the dashboard's button, entered again.
        QVERIFY(app.revealAndClick(app.onScreen("clearExampleModeButton")));
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
        pressLetMeLookAround();
        expectTheSamples();

        // Left towards signing in from the restricted screen (example mode
        // stays on): the next press goes back to the example.
        openFromMenu(4, "restrictedScreen");
        QVERIFY(app.clickNamed("restrictedBackButton"));
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
        // The flag is still on, so the next press enters an example that was not ended. The
        // samples must come up in the same numbers, neither missing nor doubled.
        QVERIFY(session()->getExampleMode());
        pressLetMeLookAround();
        expectTheSamples();
    }

    // The restricted screen leads back to the example it covers, by its
    // chevron and by Escape.
    void restrictedScreenLeadsBackToTheExample()
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        pressLetMeLookAround();
        openFromMenu(4, "restrictedScreen");
        // The restricted screen lies over the dashboard, so here going back is a plain step down
        // the stack.
        QCOMPARE(router().routes(), (QStringList{"/dashboard", "/restricted"}));
        QVERIFY(app.withText(app.find("appBarLeading", app.currentScreen()), tr_("backToExample")));
        QVERIFY(!app.screenshot("session-restricted-en").isEmpty());
        QVERIFY(goBackWithTheChevron());
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));

        openFromMenu(4, "restrictedScreen");
        // The key goes to the window and not to an item, so it works wherever the focus happens to
        // be on this screen.
        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QVERIFY(session()->getExampleMode());

        // Alone on the stack (nothing to go back to), it leads to the
        // example's dashboard.
        router().replaceAll(QStringLiteral("/restricted"));
        // With /restricted as the only route there is nothing beneath to return to, and the
        // chevron has to open /dashboard itself.
        QTRY_COMPARE(app.screenName(), QStringLiteral("restrictedScreen"));
        QVERIFY(app.settle());
        QVERIFY(goBackWithTheChevron());
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});

        // Its look in both languages, on a small and a large window.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("tr")}) {
            QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(language)));
            // The route asked for is /settings, but in example mode restrictedScreen is what
            // appears.
            router().push(QStringLiteral("/settings"));
            QTRY_COMPARE(app.screenName(), QStringLiteral("restrictedScreen"));
            for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
                app.view->resize(size);
                QVERIFY(app.settle());
                // Two languages and two sizes give four pictures, the first named
                // session-restricted-en-800x600.
                QVERIFY(!app.screenshot(QStringLiteral("session-restricted-%1-%2x%3")
                                            .arg(language)
                                            .arg(size.width())
                                            .arg(size.height()))
                             .isEmpty());
            }
            // Back to 1280 x 800 and to the dashboard, so the next language starts from the same
            // window and the same stack.
            app.view->resize(1280, 800);
            QVERIFY(goBackWithTheChevron());
            QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        }
    }

    // Every screen example mode can open has a way back that keeps the
    // user in the example.
    void everyScreenOfExampleModeHasAWayBack_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        // One id serves the client, project and transaction routes, so the samples of each kind
        // must include a record with it.
        const QString sample = QString::number(kSampleId1);
        QTest::newRow("settings") << "/settings" << "restrictedScreen";
        QTest::newRow("client list") << "/client_list" << "clientListScreen";
        QTest::newRow("project list") << "/project_list" << "projectListScreen";
        QTest::newRow("transaction list") << "/transaction_list" << "transactionListScreen";
        QTest::newRow("create client") << "/create_client" << "createClientScreen";
        QTest::newRow("create project") << "/create_project" << "createProjectScreen";
        QTest::newRow("create transaction") << "/create_transaction" << "createTransactionScreen";
        QTest::newRow("client detail") << "/client_detail?client_id=" + sample << "clientDetailScreen";
        QTest::newRow("edit client") << "/edit_client?client_id=" + sample << "editClientScreen";
        QTest::newRow("project detail") << "/project_detail?project_id=" + sample << "projectDetailScreen";
        QTest::newRow("edit project") << "/edit_project?project_id=" + sample << "editProjectScreen";
        QTest::newRow("edit transaction") << "/edit_transaction?transaction_id=" + sample << "editTransactionScreen";
        QTest::newRow("project picker") << "/create_log_project_list" << "selectProjectListScreen";
        QTest::newRow("tracker") << "/create_log" << "createLogScreen";
    }

    // Runs once per row with a fresh start, so a route is opened straight from the dashboard and
    // not over the screens of earlier rows.
    void everyScreenOfExampleModeHasAWayBack()
    {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        pressLetMeLookAround();
        router().push(route);
        QTRY_COMPARE(app.screenName(), screen);
        QVERIFY(app.settle());
        QQuickItem *back = app.find(QStringLiteral("appBarLeading"), app.currentScreen());
        // The pointer is tested before its visibility, so a screen without the button fails with
        // this message and not with a crash.
        QVERIFY2(back && back->isVisible(), "no way back on the screen");
        QVERIFY(app.click(back));
        // Only leaving the screen is required, not where it leads; the checks below then rule out
        // an empty stack, the sign-in screen and an ended example.
        QTRY_VERIFY(app.screenName() != screen);
        QVERIFY(app.settle());
        QVERIFY(session()->getExampleMode());
        QVERIFY(!router().routes().isEmpty());
        QVERIFY(router().currentPath() != QLatin1String("/auth"));
    }
};

// The class is declared in a .cpp file, so the moc output is included after it; without that the
// Q_OBJECT members would have no definitions at link time.
QTEST_MAIN(TestSessionScreens)
#include "tst_session_screens.moc"

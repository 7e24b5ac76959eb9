// Start-up and session routing without a window: the initial route from the
// stored flags, the registrations, the dashboard hand-off, the validators of
// the sign-in screens and the twelve-column form rule.

#include <algorithm>
#include "app_harness.h"
#include "controllers/auth_controller.h"
#include "controllers/bindings/dashboard_hand_off.h"
#include "controllers/bindings/mobile_start_up_bindings.h"
#include "data_controllers/config_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/project_controller.h"
#include "global_components/form_element_builder.h"
#include "helpers/shared_preference.h"

#include <QSignalSpy>

using namespace brivane;
using namespace brivane::testing;

// Starts the application without a window over scripted preferences and a scripted service, then
// checks the route stack that results from stored flags, sign-in, sign-out and failed requests.
// Most tests run in the order reset, scripted answers, start, action, because the start itself
// reads the preferences and may already send requests. The router, the controller registry and the
// translations are process-wide, so each test leaves its state there until cleanup tears it down.
// The validator and form-row tests never start the application and call the code under test
// directly.
class TestStartUp : public QObject
{
    Q_OBJECT
    AppHarness app;

    // The lookup uses whichever language is loaded at the moment of the call, so an expected text
    // has to be fetched after the language is set.
    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }
    Router &router() { return Router::instance(); }
    // Looked up afresh on each call instead of being kept in a member, so a test sees the
    // controller registered now; the repeated-registration test compares two such lookups.
    MobileAuthController *mobileAuth() { return Get::find<MobileAuthController>(); }
    CoreAuthController *session() { return Get::find<CoreAuthController>(); }

private Q_SLOTS:
    // Qt Test runs this after each test function and after each data row, so one row's stack or
    // controllers do not reach the next.
    void cleanup() { app.tearDown(); }

    // "seen" works in reverse: a stored false means a first run has already happened, and a
    // missing value counts as the first run. "logged_in" outranks it, as the third row shows by
    // reaching "/loading" with no "seen" at all.
    void initialRouteFollowsTheStoredFlags_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("route");
        QTest::newRow("first run") << QVariantMap{} << "/splash";
        QTest::newRow("second run, never signed in") << QVariantMap{{"seen", false}} << "/auth";
        QTest::newRow("stored session, first run") << QVariantMap{{"logged_in", true}} << "/loading";
        QTest::newRow("stored session") << QVariantMap{{"seen", false}, {"logged_in", true}} << "/loading";
        // Here the flags are non-empty strings. Code that took any non-empty text as true would
        // send this row to "/loading" instead of "/auth".
        QTest::newRow("flags as text (INI store)") << QVariantMap{{"seen", "false"}, {"logged_in", "false"}} << "/auth";
    }

    void initialRouteFollowsTheStoredFlags()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, route);
        app.reset(stored);
        app.startWithoutWindow();
        // The whole stack is compared, not just its top, so the initial route must be the only
        // entry with nothing to go back to.
        QCOMPARE(router().routes(), QStringList{route});
        // Every later start is not the first one.
        QCOMPARE(app.platform.preferences->map.value("seen"), QVariant(false));
        // Reads the flag a second time through the accessor the application uses, so the raw
        // stored value and its interpretation have to agree.
        QCOMPARE(QCoro::waitFor(SharedPreference().getSeen()), false);
    }

    void everyLongLivedControllerExistsBeforeTheFirstScreen()
    {
        app.reset();
        app.startWithoutWindow();
        auto &registry = ControllerRegistry::instance();
        QVERIFY(registry.isPrepared<CoreAuthController>());
        QVERIFY(registry.isPrepared<ConfigController>());
        QVERIFY(registry.isPrepared<ProjectController>());
        QVERIFY(registry.isPrepared<MobileAuthController>());
        // Counted per CoreAuthController. A count of zero would leave a confirmed user without
        // navigation, and a higher one would navigate more than once.
        QCOMPARE(DashboardHandOff::installedCount(session()), 1);
    }

    void englishIsLoadedWithoutAStoredLanguage_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::newRow("no language stored") << QVariantMap{};
        // The key exists in this row but holds no text, which has to lead to the same fallback as
        // a missing key.
        QTest::newRow("empty language stored") << QVariantMap{{GlobalTranslations::languageKey, QString()}};
    }

    void englishIsLoadedWithoutAStoredLanguage()
    {
        QFETCH(QVariantMap, stored);
        app.reset(stored);
        app.startWithoutWindow();
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
        // The language code alone could be set without any texts behind it; a translated entry
        // shows that the table was really loaded.
        QCOMPARE(t("ok"), QStringLiteral("OK"));
    }

    void storedLanguageIsLoadedBeforeTheFirstScreen()
    {
        app.reset({{GlobalTranslations::languageKey, QStringLiteral("tr")}});
        app.startWithoutWindow();
        // Compared without polling, so the stored language must be fully loaded by the time the
        // start returns. A load finishing later would fail here.
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));
    }

    void runningTheDesktopRegistrationsAgainAddsNothing()
    {
        app.reset();
        app.startWithoutWindow();
        // The pointers and the registry size are taken before the registrations run again. Equal
        // pointers rule out replaced controllers, and an equal size rules out added ones.
        auto *auth = mobileAuth();
        auto *core = session();
        const std::size_t registered = ControllerRegistry::instance().size();
        MobileStartUpBindings().dependencies();
        MobileStartUpBindings().dependencies();
        QCOMPARE(mobileAuth(), auth);
        QCOMPARE(session(), core);
        QCOMPARE(ControllerRegistry::instance().size(), registered);
        QCOMPARE(DashboardHandOff::installedCount(core), 1);

        // One hand-off means one navigation for one sign-in.
        int replacements = 0;
        // Connected only after the start, so the stack changes made by the start itself are not
        // counted.
        auto counter = connect(&router(), &Router::stackChanged, this, [&] { ++replacements; });
        core->setUser(std::make_shared<UserObject>(UserObject::fromMysqlDatabase(kUser)));
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        // The route already matches here, but a second hand-off could still be waiting in the
        // event queue. Draining lets it run and be counted before the comparison.
        AppHarness::drainEvents();
        QCOMPARE(replacements, 1);
        disconnect(counter);
    }

    void storedSessionLandsOnLoadingThenDashboard()
    {
        // The first map fills the preferences and the second holds the token separately, which
        // lets the next test keep the flag while losing the token.
        app.reset({{"seen", false}, {"logged_in", true}, {"user_id", "7"}}, {{"token", "Bearer t0k3n"}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        app.startWithoutWindow();
        // Read before any polling, while the user request is still unanswered. The polling
        // comparison below then runs the event loop until the reply has moved the stack on.
        QCOMPARE(router().routes().first(), QStringLiteral("/loading"));
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QVERIFY(!mobileAuth()->sessionUnconfirmed());
    }

    void unconfirmedSessionStaysOnLoadingAndSaysSo()
    {
        // "logged_in" survived but the token did not (no credential store
        // on the last run): nothing confirms the session.
        app.reset({{"seen", false}, {"logged_in", true}});
        app.startWithoutWindow();
        // The stack is on "/loading" from the very start, so the route check below means something
        // only once the attempt to confirm the session has ended. This wait provides that point.
        QTRY_VERIFY(mobileAuth()->sessionUnconfirmed());
        QCOMPARE(router().routes(), QStringList{"/loading"});
    }

    void handOffFiresOnlyForANewlyConfirmedUser()
    {
        app.reset({{"seen", false}});
        app.startWithoutWindow();
        auto *core = session();
        // Builds a new object on each call. The two calls with kUser therefore pass different
        // pointers with equal contents, so a hand-off that compared pointers would take the
        // refresh for a new user.
        auto user = [](const QJsonObject &json) { return std::make_shared<UserObject>(UserObject::fromMysqlDatabase(json)); };

        core->setUser(user(QJsonObject{{"email", "ada@example.com"}})); // no id: unconfirmed
        // Without draining, the stack would still be "/auth" simply because nothing had had a
        // chance to run.
        AppHarness::drainEvents();
        QCOMPARE(router().routes(), QStringList{"/auth"});

        core->setUser(user(kUser));
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        // The extra route makes an unwanted second hand-off visible: it would cut the two entries
        // back to "/dashboard" alone.
        router().push(QStringLiteral("/client_list"));

        // A refreshed record of the signed-in user does not navigate.
        core->setUser(user(kUser));
        AppHarness::drainEvents();
        QCOMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));

        // Signing out goes to "/auth" with nothing below it.
        QCoro::waitFor(mobileAuth()->logOutTask());
        // No polling is needed, because waitFor runs the event loop until the sign-out coroutine
        // has finished.
        QCOMPARE(router().routes(), QStringList{"/auth"});
    }

    void exampleModeMovesTheWholeStackAndKeepsTheTypedAddress()
    {
        app.reset({{"seen", false}});
        app.startWithoutWindow();
        mobileAuth()->emailInput()->setText(QStringLiteral("ada@example.com"));
        router().push(QStringLiteral("/login"));
        // Turning the mode on replaces both "/auth" and "/login" with a single "/dashboard", so
        // going back cannot lead to the sign-in screens.
        mobileAuth()->exampleModeToggle();
        QCOMPARE(router().routes(), QStringList{"/dashboard"});
        router().push(QStringLiteral("/settings"));
        // The router swaps the requested route for "/restricted" while example mode is on, so the
        // pushed name and the current route differ.
        QCOMPARE(router().currentRoute(), QStringLiteral("/restricted"));
        mobileAuth()->exampleModeToggle();
        QCOMPARE(router().routes(), QStringList{"/auth"});
        QCOMPARE(mobileAuth()->getEmail(), QStringLiteral("ada@example.com"));
    }

    void signingInFromExampleModeEndsOnTheDashboard()
    {
        app.reset({{"seen", false}});
        app.answer("POST", "/login", 200, QJsonObject{{"token", "abc"}});
        app.answer("GET", "/user/", 200, QJsonObject{{"data", kUser}});
        app.startWithoutWindow();
        mobileAuth()->exampleModeToggle();
        router().push(QStringLiteral("/settings"));
        router().replaceAll(QStringLiteral("/auth")); // the restricted screen's button
        mobileAuth()->emailInput()->setText(QStringLiteral("ada@example.com"));
        router().push(QStringLiteral("/login"));
        // The mode is still on when the login begins; the check after it shows that a successful
        // login switches it off without another toggle.
        QCoro::waitFor(mobileAuth()->loginTask(QStringLiteral("secret1")));
        QVERIFY(!session()->getExampleMode());
        // The hand-off may run after the login task has completed, so the route is polled whereas
        // the mode is compared at once.
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
    }

    void unreachableServiceOnEmailCheckOpensSignUp()
    {
        app.reset({{"seen", false}});
        app.startWithoutWindow();
        // Swapped in after the start, so the start-up requests still use the harness and only
        // later calls go to an endpoint where no service is expected to listen.
        Api::setInstance(std::make_unique<Api>(QUrl(QStringLiteral("https://127.0.0.1:1/api"))));
        mobileAuth()->emailInput()->setText(QStringLiteral("ada@example.com"));
        QCoro::waitFor(mobileAuth()->checkEmailTask());
        // "/sign_up" is pushed on top of "/auth" here, so the user can go back and correct the
        // address.
        QCOMPARE(router().routes(), (QStringList{"/auth", "/sign_up"}));
    }

    void failedSignUpOpensAFreshSignUp()
    {
        app.reset({{"seen", false}});
        app.answer("POST", "/register", 422, QJsonObject{{"message", "The email has already been taken."}});
        app.startWithoutWindow();
        router().push(QStringLiteral("/sign_up"));
        QCoro::waitFor(mobileAuth()->registerTask());
        // The stack was "/auth", "/sign_up" before the refusal. Ending with one "/sign_up" shows
        // that it was replaced, not left alone or given a second copy.
        QCOMPARE(router().routes(), QStringList{"/sign_up"});
    }

    void resetFlowReachesChangePasswordOnlyWithAStoredToken()
    {
        app.reset({{"seen", false}});
        app.answer("POST", "/verify-reset-password", 422, QJsonObject{{"message", "Wrong code"}});
        app.startWithoutWindow();
        mobileAuth()->emailInput()->setText(QStringLiteral("ada@example.com"));
        QCoro::waitFor(mobileAuth()->resetPasswordTask());
        QCOMPARE(router().routes(), (QStringList{"/auth", "/forgot_password"}));
        // A three-digit code is still sent to the service, whose refusal keeps the flow on the
        // same screen; the request body is checked for it below.
        mobileAuth()->onOTPChange(QStringLiteral("123"));
        QCoro::waitFor(mobileAuth()->verifyResetPasswordTask());
        QCOMPARE(router().currentRoute(), QStringLiteral("/forgot_password"));
        // The start-up loads (configuration, currencies) may land after the
        // verification, so look for the verification itself.
        const auto requests = app.peer->requests();
        // Searches from the newest request backwards. Both iterators come from the one local list,
        // so requests arriving later cannot disturb the search.
        const auto verify = std::find_if(requests.rbegin(), requests.rend(), [](const auto &r) {
            return r.path.startsWith("/verify-reset-password");
        });
        QVERIFY(verify != requests.rend());
        QCOMPARE(verify->jsonBody().value("otp").toString(), QStringLiteral("123"));

        // Replaces the earlier refusal for the same path, so the second attempt succeeds and
        // returns a token.
        app.answer("POST", "/verify-reset-password", 200, QJsonObject{{"token", "reset"}});
        mobileAuth()->onOTPChange(QStringLiteral("123456"));
        QCoro::waitFor(mobileAuth()->verifyResetPasswordTask());
        // The stack is replaced, so going back cannot return to the code entry once the code has
        // been accepted.
        QCOMPARE(router().routes(), QStringList{"/change_password"});
    }

    void validators_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("messageKey"); // "" when valid

        QTest::newRow("email empty") << "email" << "" << "fieldIsRequired";
        // This address has a valid shape but only five characters, so the length rule must be
        // applied before the shape rule.
        QTest::newRow("email of five characters") << "email" << "a@b.c" << "enterMoreLetter";
        QTest::newRow("email without @") << "email" << "ada.example.com" << "invalidEmail";
        QTest::newRow("email without a dot after @") << "email" << "ada@example" << "invalidEmail";
        QTest::newRow("email valid") << "email" << "ada@example.com" << "";
        // Together with the leading-space row this fixes how the pattern is applied: it must match
        // from the first character, but text after the match is ignored.
        QTest::newRow("email matching then continuing") << "email" << "ada@example.com and more!" << "";
        QTest::newRow("email with a comma in the range") << "email" << "a,da@example.com" << "";
        QTest::newRow("email leading space") << "email" << " ada@example.com" << "invalidEmail";
        QTest::newRow("password empty") << "password" << "" << "fieldIsRequired";
        // Five and six characters sit on either side of the limit, so a change from "less than
        // six" to "at most six" fails one of the two rows.
        QTest::newRow("password of five") << "password" << "12345" << "enterMoreLetter";
        QTest::newRow("password of six") << "password" << "123456" << "";
        QTest::newRow("repeat empty") << "repeat" << "" << "fieldIsRequired";
        QTest::newRow("repeat differing in case") << "repeat" << "Secret1" << "passwordShouldBeSame";
        QTest::newRow("repeat equal") << "repeat" << "secret1" << "";
        // The first password is fixed to "secret1" in the test body, so "abc" is a mismatch and
        // gets that message, not the one about length.
        QTest::newRow("repeat short but equal") << "repeat" << "abc" << "passwordShouldBeSame";
    }

    void validators()
    {
        QFETCH(QString, rule);
        QFETCH(QString, input);
        QFETCH(QString, messageKey);
        // The application is not started here, so the language has to be loaded explicitly before
        // any message can be compared with its text.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        MobileAuthController controller; // the validators need no session
        auto *auth = &controller;
        // Needed by the repeat rule, which compares its input with this field; the other two rules
        // judge their input alone.
        auth->newPasswordInput()->setText(QStringLiteral("secret1"));
        QString message;
        if (rule == "email")
            message = auth->validateEmail(input);
        else if (rule == "password")
            message = auth->validatePassword(input);
        else
            message = auth->validateRepeatedPassword(input);
        QCOMPARE(message, messageKey.isEmpty() ? QString() : t(messageKey.toLatin1().constData()));
    }

    void formElementRows_data()
    {
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QString>("rows"); // elements by columns, "s" for a space, rows split by "|"

        QTest::newRow("12,4,4,4") << QList<int>{12, 4, 4, 4} << "12|4 s 4 s 4 s";
        // 4 + 4 = 8 leaves room for four more columns; adding 6 would make 14, so the 6 opens a
        // new row.
        QTest::newRow("4,4,6") << QList<int>{4, 4, 6} << "4 s 4 s|6 s";
        QTest::newRow("6,6,3") << QList<int>{6, 6, 3} << "6 s 6 s|3 s";
        // 4 + 12 = 16 is over twelve, yet the row is not broken before the 12. An element of
        // twelve or more gets no spacer, unlike the narrower ones.
        QTest::newRow("4 then 12 share a row") << QList<int>{4, 12} << "4 s 12";
        QTest::newRow("wider than twelve") << QList<int>{13, 6} << "13|6 s";
        // 6 + 6 fills the row exactly, and no empty row may follow it, which would show up as a
        // trailing "|".
        QTest::newRow("exactly twelve, nothing after") << QList<int>{6, 6} << "6 s 6 s";
        QTest::newRow("empty") << QList<int>{} << "";
    }

    void formElementRows()
    {
        QFETCH(QList<int>, columns);
        QFETCH(QString, rows);
        QStringList described;
        // The namespace must be written out, because this test function has the same name and
        // hides the one being tested inside the class.
        for (const FormRow &row : brivane::formElementRows(std::vector<int>(columns.begin(), columns.end()))) {
            QStringList cells;
            for (const FormCell &cell : row)
                cells.append(cell.spacer ? QStringLiteral("s") : QString::number(cell.flex));
            described.append(cells.join(' '));
        }
        QCOMPARE(described.join('|'), rows);
    }
};

// Creates only a core application without GUI support, so tests that need a window do not belong
// in this class.
QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_start_up.moc"

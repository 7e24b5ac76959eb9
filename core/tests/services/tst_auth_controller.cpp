// The session controller over the real REST client and a scripted HTTPS peer.

#include "data_controllers/core_auth_controller.h"
#include "helpers/mixpanel_helper.h"
#include "service_fixture.h"
#include "services/https_transport.h"
#include "translations.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// The record that the scripted GET /user/ answers wrap in "data". Its language differs from the
// Turkish that init() sets, so a switch can be seen, and its e-mail address is what lets the steps
// after login run.
const QJsonObject kUser{{"id", 7}, {"name", "Ada"}, {"email", "ada@example.com"}, {"language", "en"}};
} // namespace

// Each test scripts the peer's answers before it calls the controller, then checks three outlets:
// the signals, the stored preferences and the dialogs recorded by the presenter.
class TestAuthController : public QObject
{
    Q_OBJECT
    ServiceFixture f;
    // Declared after the fixture and before the spies, so that even without cleanup() the members
    // are destroyed in the order spies, controller, fixture.
    std::unique_ptr<CoreAuthController> auth;
    std::unique_ptr<QSignalSpy> userSpy;
    std::unique_ptr<QSignalSpy> updatedSpy;

    // Looks the text up at the moment of the call, so an expected text follows a language change
    // made earlier in the same test.
    QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first because the controller is built over the facade it sets up.
        f.setUp();
        // Starting in Turkish makes the later change to "en" a real one; starting in English, the
        // language check after login would pass without any switch.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        // Built the way the start-up binding builds it, over the shared facade.
        auth = std::make_unique<CoreAuthController>();
        // The test owns the controller directly, so it calls onInit() itself. The spies are
        // attached afterwards, which keeps signals sent during initialisation out of the counts.
        auth->onInit();
        userSpy = std::make_unique<QSignalSpy>(auth.get(), &CoreAuthController::userChanged);
        updatedSpy = std::make_unique<QSignalSpy>(auth.get(), &Controller::updated);
    }
    void cleanup()
    {
        // Teardown runs against the order of init(): the spies let go of the controller before it
        // is destroyed, and the controller goes before the fixture it works on.
        userSpy.reset();
        updatedSpy.reset();
        auth.reset();
        f.tearDown();
    }

    void wrongCredentialsLeaveNoUserAndWakeNobody()
    {
        // A refused login stops the sequence at its first step: the service's message becomes the
        // one dialog, and the user is not asked for.
        f.peer->expect("POST", "/login").respond(401, QJsonObject{{"message", "These credentials do not match."}});
        await(auth->login(QStringLiteral("ada@example.com"), QStringLiteral("wrong")));
        QCOMPARE(auth->getUser(), nullptr);
        QCOMPARE(userSpy->count(), 0);
        QCOMPARE(updatedSpy->count(), 0);
        QCOMPARE(f.peer->requests().size(), 1); // no user request
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("These credentials do not match.")});
    }

    void acceptedLoginWithRefusedUserIsUnconfirmed()
    {
        f.peer->expect("POST", "/login").respond(200, QJsonObject{{"token", "abc"}});
        f.peer->expect("GET", "/user/").respond(403, QJsonObject{{"message", "Confirm your e-mail first."}});
        await(auth->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        // The refused user leaves an object without an id, not a null pointer. Code that tests the
        // pointer alone cannot tell this state from a loaded user; the id can.
        QVERIFY(auth->getUser());
        QCOMPARE(auth->getUser()->id, std::optional<qint64>());
        QCOMPARE(userSpy->count(), 1);
        // The login did answer with a token, yet none is left in the preferences once the user
        // request has been refused.
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>());
        QVERIFY(!auth->getExampleMode());
    }

    void loginSignsInAndAdoptsTheUsersLanguage()
    {
        f.peer->expect("POST", "/login").respond(200, QJsonObject{{"token", "abc"}});
        f.peer->expect("GET", "/user/").respond(200, QJsonObject{{"data", kUser}});
        await(auth->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QVERIFY(auth->getUser());
        QCOMPARE(auth->getUser()->id, std::optional<qint64>(7));
        QCOMPARE(auth->userEmail(), QStringLiteral("ada@example.com"));
        QCOMPARE(userSpy->count(), 1);
        QCOMPARE(auth->appLanguage(), QStringLiteral("en"));
        QVERIFY(auth->loggedIn());
        // A lower bound, because login passes through several steps and the exact number of
        // general updates is not part of what this test fixes.
        QVERIFY(updatedSpy->count() >= 1);
        // The interface follows the user's language, without remembering it.
        QTRY_COMPARE(allTranslations().currentLanguage(), QStringLiteral("en"));
        QVERIFY(!f.platform.preferences->map.contains(GlobalTranslations::languageKey));
        // Identification is inert on the desktop: no analytics client exists.
        QCOMPARE(AnalyticsClient::createdCount(), 0);
        QVERIFY(auth->isMobile());
    }

    void checkTokenWithoutTokenSendsNothing()
    {
        // Without a stored token the answer is false before any request is made, and userChanged
        // stays silent.
        QCOMPARE(await(auth->checkToken()), false);
        QVERIFY(f.peer->requests().isEmpty());
        QCOMPARE(userSpy->count(), 0);
    }

    void checkTokenLoadsTheStoredSession()
    {
        // The stored value already contains the "Bearer " scheme. It goes into the Authorization
        // header unchanged, so adding the scheme again when sending would break the comparison
        // below.
        f.signIn(QStringLiteral("Bearer stored"));
        f.peer->expect("GET", "/user/").respond(200, QJsonObject{{"data", kUser}});
        QCOMPARE(await(auth->checkToken()), true);
        QCOMPARE(f.peer->requests().front().header("Authorization"), QByteArray("Bearer stored"));
        QCOMPARE(auth->getUser()->id, std::optional<qint64>(7));
        QVERIFY(auth->loggedIn()); // afterLogin ran and was awaited
        QCOMPARE(auth->appLanguage(), QStringLiteral("en"));
    }

    void userWithoutEmailSkipsAfterLogin()
    {
        f.signIn();
        // The record has a language but no e-mail address. Loading it still counts as success and
        // sends userChanged, but the session is not marked as logged in and "en" is not adopted.
        f.peer->expect("GET", "/user/").respond(200, QJsonObject{{"data", QJsonObject{{"id", 7}, {"language", "en"}}}});
        QCOMPARE(await(auth->getUserMethod()), true);
        QCOMPARE(userSpy->count(), 1);
        QVERIFY(!auth->loggedIn());
        QCOMPARE(auth->appLanguage(), QString(QLatin1String("")));
    }

    void everyLoadedUserIsANewValue()
    {
        f.signIn();
        // One expectation serves both calls. Identical answers rule out a changed field as the
        // cause of the second signal.
        f.peer->expect("GET", "/user/").respond(200, QJsonObject{{"data", kUser}}).times(2);
        await(auth->getUserMethod());
        await(auth->getUserMethod());
        QCOMPARE(userSpy->count(), 2); // same fields, new record: listeners reload
    }

    void exampleModeTogglesWakeListenersEachTime()
    {
        QSignalSpy modeSpy(auth.get(), &CoreAuthController::exampleModeChanged);
        auth->exampleModeToggle();
        QVERIFY(auth->getExampleMode());
        auth->exampleModeToggle();
        QVERIFY(!auth->getExampleMode());
        QCOMPARE(modeSpy.count(), 2);
        QCOMPARE(updatedSpy->count(), 2);
        // Switching off what is already off tells the flag's listeners nothing.
        auth->exampleModeOff();
        QCOMPARE(modeSpy.count(), 2);
        // The general signal fires even when the flag does not change: two toggles and one call
        // without effect make 3, while the flag's own signal stays at 2.
        QCOMPARE(updatedSpy->count(), 3);
        QVERIFY(f.peer->requests().isEmpty());
    }

    // Signing out ends the session here and on the service; whatever the
    // service answers (or if it cannot be reached), the local sign-out is
    // complete and nothing more is said.
    void logOutEndsTheSession_data()
    {
        // Zero is not an HTTP status; it selects the case in which the peer is taken away before
        // signing out.
        QTest::addColumn<int>("status");
        QTest::newRow("service ends it") << 200;
        QTest::newRow("service refuses") << 401;
        QTest::newRow("service fails") << 500;
        QTest::newRow("service unreachable") << 0;
    }

    void logOutEndsTheSession()
    {
        QFETCH(int, status);
        f.signIn();
        f.peer->expect("GET", "/user/").respond(200, QJsonObject{{"data", kUser}});
        QVERIFY(await(auth->checkToken()));
        QVERIFY(auth->loggedIn());
        // With a status the peer answers the sign-out. Without one it is destroyed, so the
        // connection fails and f.peer is null from here on, which is why the last checks on its
        // requests are guarded by the same condition.
        if (status)
            f.peer->expect("POST", "/logout").respond(status, QJsonObject{{"message", "No."}});
        else
            f.peer.reset();
        await(auth->logOut());
        QCOMPARE(auth->getUser(), nullptr);
        // One signal for the user loaded by checkToken() and one for its removal.
        QCOMPARE(userSpy->count(), 2);
        QVERIFY(!auth->loggedIn());
        // These checks follow the await without polling: the token, the login flag and the user id
        // must be cleared by the time logOut() returns, even if the request is still underway.
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>());
        QCOMPARE(await(f.prefs.getLogedIn()), false);
        QCOMPARE(await(f.prefs.getUserId()), QString(QLatin1String("")));
        QCOMPARE(auth->appLanguage(), QStringLiteral("en")); // kept after sign-out
        // The sign-out request ends on its own: answered, refused, or failed
        // to connect. A loaded machine may take a while to say that nothing
        // listens, so the wait is bounded by the transfer time-out every
        // request has, not by the test's default of a few seconds.
        QTRY_COMPARE_WITH_TIMEOUT(f.api->requestsUnderway(), 0,
                                  int(HttpsTransport::defaultTransferTimeout.count()) + 5000);
        // Checked after the request has ended, since an error dialog for a refused or failed
        // sign-out could appear as late as that.
        QVERIFY(f.dialogTexts().isEmpty());
        if (status) {
            // The request carried the session being ended, read before its removal.
            QCOMPARE(f.peer->requests().last().path, QByteArray("/logout"));
            QCOMPARE(f.peer->requests().last().header("Authorization"), QByteArray("Bearer t0k3n"));
        }
    }

    void accountOperationsWithoutSessionAnswerFalse()
    {
        // Both operations need a session and give up before sending, so no expectation is scripted
        // for them.
        QCOMPARE(await(auth->setLanguage(QStringLiteral("tr"))), false);
        QCOMPARE(await(auth->newPasswordCreate(QStringLiteral("pw"))), false);
        QVERIFY(f.peer->requests().isEmpty());
    }

    void registrationAndEmailCheckAnswerOnlyTrueForTrue()
    {
        // An empty JSON object with status 200 counts as success. The two answers further down
        // show the limits: a body that is not JSON and an explicit false both give false, in spite
        // of the same status.
        f.peer->expect("POST", "/register").respond(200, QJsonObject{});
        QCOMPARE(await(auth->register_(QStringLiteral("a@b.co"), QStringLiteral("pw"))), true);
        // The fallback "?" would come back if the name were missing or not a string, so this tells
        // a field that was sent from one that was left out.
        QCOMPARE(f.peer->requests().back().jsonBody().value(QLatin1String("name")).toString(QStringLiteral("?")),
                 QString(QLatin1String("")));
        f.peer->expect("POST", "/register").respond(200, "not json");
        QCOMPARE(await(auth->register_(QStringLiteral("a@b.co"), QStringLiteral("pw"))), false);
        f.peer->expect("POST", "/check-email").respond(200, QJsonObject{{"result", false}});
        QCOMPARE(await(auth->checkEmail(QStringLiteral("a@b.co"))), false);
    }

    void resetVerificationSucceedsOnlyWithAStoredToken()
    {
        f.peer->expect("POST", "/verify-reset-password").respond(422, QJsonObject{{"message", "Wrong code"}});
        QCOMPARE(await(auth->verifyResetPassword(QStringLiteral("a@b.co"), QStringLiteral("000000"))), false);
        f.peer->expect("POST", "/verify-reset-password").respond(200, QJsonObject{{"token", "reset"}});
        QCOMPARE(await(auth->verifyResetPassword(QStringLiteral("a@b.co"), QStringLiteral("123456"))), true);
        // The token is stored with its scheme added: "reset" from the answer becomes "Bearer
        // reset", the form in which requests send it.
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>(QStringLiteral("Bearer reset")));
    }

    void deleteMyAccountAsksFirstAndSignsOutAfterwards()
    {
        f.signIn();
        f.peer->expect("GET", "/user/").respond(200, QJsonObject{{"data", kUser}});
        QVERIFY(await(auth->checkToken()));
        const int requestsBefore = f.peer->requests().size();

        // The answer is false as soon as the question is on screen. The deletion itself starts
        // from the dialog's confirm button, so false here does not mean that it failed.
        QCOMPARE(await(auth->deleteMyAccount()), false);
        QCOMPARE(f.peer->requests().size(), requestsBefore); // nothing sent before the answer
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        // Kept in a variable because later dialogs take its place at the back of the list, and it
        // is pressed twice.
        const auto confirm = f.presenter->dialogs.back();
        QCOMPARE(confirm->analyticsName, QStringLiteral("Delete My Account"));
        QCOMPARE(confirm->title, t("deleteAccount"));
        QCOMPARE(confirm->contentText, t("deleteAccountDescription"));
        QCOMPARE(confirm->confirmText, t("delete"));
        QVERIFY(confirm->hasCancel());
        QCOMPARE(confirm->width, std::optional<double>(1280 * 0.3));

        // Refused: the service's reason, the dialog stays, the user stays.
        f.peer->expect("DELETE", "/user").respond(403, QJsonObject{{"message", "Not now"}});
        confirm->pressConfirm();
        // Pressing confirm starts the request and returns, so the test waits for it to arrive: one
        // request from checkToken() plus this one makes 2.
        QVERIFY(f.peer->waitForRequests(requestsBefore + 1));
        QTRY_COMPARE(f.presenter->dialogs.size(), std::size_t(2));
        QCOMPARE(f.presenter->dialogs.back()->contentText, QStringLiteral("Not now"));
        QCOMPARE(f.presenter->closed, 0);
        QVERIFY(auth->getUser());

        // The same dialog is pressed again: a refusal must leave its confirm button working, and
        // each press sends a new request.
        f.peer->expect("DELETE", "/user").respond(200, QJsonObject{{"result", true}});
        confirm->pressConfirm();
        QTRY_COMPARE(f.presenter->dialogs.size(), std::size_t(3));
        const auto done = f.presenter->dialogs.back();
        QCOMPARE(done->contentText, t("successfullyDeleted"));
        QCOMPARE(done->title, t("success"));
        QCOMPARE(done->confirmText, t("seeYou") + QLatin1Char('!'));
        QVERIFY(!done->dismissable);
        // Confirming the farewell must clear the user at once, as the next line does not poll. The
        // dialog cannot be dismissed, so this button is the way on.
        done->pressConfirm();
        QCOMPARE(auth->getUser(), nullptr);
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>());
    }

    void exportDataOffersTheFileOnlyOnSuccess()
    {
        f.signIn();
        f.peer->expect("GET", "/export-data").respond(500, QJsonObject{{"message", "Export failed"}});
        await(auth->exportData());
        // A failed export shows the service's message and no offer, so the successful export below
        // brings the total to two dialogs.
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("Export failed")});

        const QString address = QStringLiteral("https://files.example/exports/brivane-7.zip");
        f.peer->expect("GET", "/export-data").respond(200, QJsonObject{{"export_data_url", address}});
        await(auth->exportData());
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(2));
        const auto offer = f.presenter->dialogs.back();
        QCOMPARE(offer->analyticsName, QStringLiteral("Export Data Dialog"));
        QCOMPARE(offer->title, t("success"));
        QCOMPARE(offer->contentText, t("yourDataExported"));
        QCOMPARE(offer->confirmText, t("downloadYourData"));
        QVERIFY(!offer->dismissable);
        QVERIFY(!offer->hasCancel());
        // Confirming both opens the address and closes the offer. The launch may finish later and
        // is therefore polled for.
        offer->pressConfirm();
        // On the desktop the browser fetches the file.
        QTRY_COMPARE(f.platform.urls->launched, QList<QUrl>{QUrl(address)});
        QCOMPARE(f.presenter->closed, 1);
    }
};

// A QCoreApplication is enough, since dialogs go to a recording presenter. The .moc include below
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAuthController)
#include "tst_auth_controller.moc"

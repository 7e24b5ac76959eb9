// The settings of a real account against a real brivane-server (its own
// temporary SQLite file, HTTPS with its own CA), through the real window:
// sign up, change the language, suggest a feature and vote on it, export
// the data and fetch the file, delete the account, and be refused when
// signing in again.

#include "app_harness.h"
#include "local_service.h"
#include "controllers/bindings/dashboard_hand_off.h"
#include "controllers/settings_page_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "services/index.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace brivane;
using namespace brivane::testing;

// Follows one new account from sign-up to deletion in a single test, against a server that is
// started once before it and stopped after it. The steps build on each other and can't be
// reordered: the settings need the new account, the vote needs the suggestion, and the refused
// sign-in needs the deletion. Actions go through the window, while results are read from the
// screen, the router and, for the language and the export, from the service itself. Waits that
// depend on the server have longer limits than the ones for the screen alone.
class TestSettingsJourney : public QObject
{
    Q_OBJECT
    AppHarness app;
    LocalService service;

    Router &router() { return Router::instance(); }
    // Gives the text in the language now in use, so the expected wording follows the switch to
    // Turkish halfway through the journey.
    static QString tr_(const char *key) { return allTranslations().text(QLatin1String(key)); }
    // A missing item gives an empty string, which lets QTRY_COMPARE keep asking until the item
    // appears.
    static QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

    void pointAtServer() { QVERIFY(service.pointApiHere()); }

    QQuickItem *tile(const QString &id) { return app.onScreen(QStringLiteral("settingsTile_") + id); }

    // Types one key event per character and compares the result at the end. toLatin1() limits it
    // to Latin-1 text; a character outside that range would not arrive and the function would
    // return false.
    bool typeInArea(const QString &fieldName, const QString &text)
    {
        QQuickItem *input = app.find(QStringLiteral("textArea"), app.onScreen(fieldName));
        if (!input)
            return false;
        // Key events are sent to the window, which passes them to the item with the focus, so the
        // input has to have it first.
        input->forceActiveFocus();
        for (const QChar ch : text)
            QTest::keyClick(app.view.get(), ch.toLatin1());
        return input->property("text").toString() == text;
    }

    // The body of an export address, fetched as the browser would.
    QByteArray fetch(const QUrl &address, int *status)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(address);
        // The server's certificate comes from its own CA, so the request needs the program's TLS
        // settings; the default ones would refuse the connection.
        request.setSslConfiguration(Api::instance().sslConfiguration());
        // Declared after the manager and therefore destroyed before it, so the reply is not
        // deleted twice.
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        // On a timeout the body is empty and *status is left untouched. The caller starts it at 0,
        // so its comparison with 200 fails.
        if (!done.wait(15000))
            return {};
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return reply->readAll();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The window goes first, so the program is not left running against a stopped server.
        app.tearDown();
        QVERIFY(service.stop());
    }

    void settingsOfARealAccountFromSignUpToDeletion()
    {
        const QString email = QStringLiteral("settings.journey@example.org");
        const QString password = QStringLiteral("secret-pass-1");
        app.reset({{"seen", false}});
        // Comes after reset() and before startWindow(), so that the program's first request
        // already goes to the local server.
        pointAtServer();
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        // The dashboard is another area's screen with its own journey; this
        // one goes from the new account straight to the settings.
        delete Get::find<CoreAuthController>()->findChild<DashboardHandOff *>(QStringLiteral("dashboardHandOff"));
        QVERIFY(app.type("emailField", email));
        QVERIFY(app.clickNamed("continueWithEmailButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.screenName(), QStringLiteral("signUpScreen"), 15000);
        QVERIFY(app.type("passwordField", password));
        QVERIFY(app.clickNamed("signUpButton"));
        // With the hand-off removed no dashboard opens, so the sign that the account exists is a
        // user with an id in the controller.
        QTRY_VERIFY_WITH_TIMEOUT(Get::find<CoreAuthController>()->getUser()
                                     && Get::find<CoreAuthController>()->getUser()->id,
                                 20000);
        router().replaceAll(QStringLiteral("/settings"));

        // Settings, then the language: Turkish on screen and on the service.
        QTRY_COMPARE(app.screenName(), QStringLiteral("settingsScreen"));
        QTRY_COMPARE(textOf(app.onScreen("settingsUserEmail")), email);
        QVERIFY(app.settle());
        QVERIFY(app.click(tile("language")));
        QTRY_VERIFY(app.onScreen("languageTile1"));
        QVERIFY(app.clickNamed("languageTile1"));
        QVERIFY(app.clickNamed("setLanguageButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.onScreen("languageSheetLayer")->isVisible(), 15000);
        QCOMPARE(allTranslations().currentLanguage(), QStringLiteral("tr"));
        Api &services = Api::instance();
        // Asks the service afresh, which shows that the language was stored there and not only
        // changed on screen. A failed request becomes null and is caught by the next check.
        const auto stored = QCoro::waitFor(services.getUser()).valueOr(nullptr);
        QVERIFY(stored);
        QCOMPARE(stored->language, std::optional<QString>(QStringLiteral("tr")));

        // A suggestion, then a vote on it.
        QVERIFY(app.click(tile("suggest")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("suggestFeatureListScreen"));
        QVERIFY(app.settle());
        QTRY_VERIFY_WITH_TIMEOUT(!app.onScreen("suggestionsLoading")->isVisible(), 15000);
        QVERIFY(app.clickNamed("addSuggestionButton"));
        QTRY_VERIFY(app.onScreen("featureTitleField"));
        QVERIFY(app.type("featureTitleField", "Yearly report"));
        // The description is a text area and not a single-line field, so it is filled by
        // typeInArea().
        QVERIFY(typeInArea("featureDescriptionField", "A summary of the whole year"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(app.find("suggestionTitle", app.onScreen("suggestionCard0"))),
                                  QStringLiteral("Yearly report"), 15000);
        const QString before = textOf(app.find("voteCount", app.onScreen("suggestionCard0")));
        // The test doesn't assume whether a new suggestion already carries its author's vote. It
        // needs only that the click turns the state round and that the count changes with it.
        const bool votedBefore = app.onScreen("suggestionCard0")->property("voted").toBool();
        QVERIFY(app.click(app.find("voteBadge", app.onScreen("suggestionCard0"))));
        // The card is looked up again on each try and may be missing for a moment, so a list that
        // is rebuilt after the vote doesn't break the wait.
        QTRY_VERIFY_WITH_TIMEOUT(app.onScreen("suggestionCard0")
                                     && app.onScreen("suggestionCard0")->property("voted").toBool() != votedBefore,
                                 15000);
        QVERIFY(textOf(app.find("voteCount", app.onScreen("suggestionCard0"))) != before);
        QVERIFY(!app.screenshot("journey-suggestions-tr").isEmpty());

        // Back to the settings, then export: the browser gets the address of
        // a file that really is there.
        router().back();
        QTRY_COMPARE(app.screenName(), QStringLiteral("settingsScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.click(tile("export")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(app.onScreen("dialogConfirm")), tr_("downloadYourData"), 20000);
        QVERIFY(app.clickNamed("dialogConfirm"));
        // The harness records the address that would have gone to the browser; fetch() then plays
        // the browser's part.
        QTRY_COMPARE(app.platform.urls->launched.size(), 1);
        int status = 0;
        const QByteArray file = fetch(app.platform.urls->launched.first(), &status);
        QCOMPARE(status, 200);
        QVERIFY(!file.isEmpty());

        // Delete the account: asked, deleted, signed out.
        QTRY_VERIFY(!app.find("dialogBackdrop"));
        QVERIFY(app.click(tile("delete")));
        QTRY_COMPARE(textOf(app.onScreen("dialogTitle")), tr_("deleteAccount"));
        QVERIFY(app.clickNamed("dialogConfirm"));
        // Both dialogs use the name dialogConfirm. Waiting for this message keeps the second click
        // from landing on the question that was just answered.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(app.onScreen("dialogMessage")), tr_("successfullyDeleted"), 15000);
        QVERIFY(app.clickNamed("dialogConfirm"));
        QTRY_COMPARE(router().routes(), QStringList{"/auth"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));

        // Signing in again is refused: the service no longer knows the address.
        router().push(QStringLiteral("/login"));
        // Opened directly, because the address step would lead an unknown address to the sign-up
        // form, as it did at the beginning.
        QTRY_COMPARE(app.screenName(), QStringLiteral("loginScreen"));
        QVERIFY(app.settle());
        QVERIFY(app.type("passwordField", password));
        QVERIFY(app.clickNamed("signInButton"));
        QTRY_VERIFY_WITH_TIMEOUT(app.find("dialogBackdrop"), 15000);
        // A refusal shows a dialog over the form, keeps the route and leaves no user behind.
        QCOMPARE(router().currentRoute(), QStringLiteral("/login"));
        QVERIFY(!Get::find<CoreAuthController>()->getUser());
        QVERIFY(!app.screenshot("journey-sign-in-refused-tr").isEmpty());
    }
};

QTEST_MAIN(TestSettingsJourney)
#include "tst_settings_journey.moc"

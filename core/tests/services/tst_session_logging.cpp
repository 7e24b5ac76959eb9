// No log line ever carries a session token or a password: every sign-in
// path, successful or not, runs with all logging categories switched on
// while a message handler captures what would be written.

#include "data_controllers/core_auth_controller.h"
#include "service_fixture.h"
#include "translations.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// Drives the auth controller through accepted, refused and malformed sign-ins, a refused stored
// session, sign-up, password reset and log-out against a scripted peer, and collects what is
// logged meanwhile. A Qt message handler is a plain function, so the lines go into a file-wide
// list that init() empties before installing it. The secrets share one marker word, so one search
// over the lines and the dialogs finds a leak of any of them.
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category may be null and then becomes empty text. The prefix, as in "brivane.api: ", is
    // what the test later filters on.
    g_lines.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1String(": ") + message);
    Q_UNUSED(type);
}

// The text around the shared marker differs, so a failing line shows which secret leaked.
const QString kPassword = QStringLiteral("pw-SECRET-5678");
const QString kNewPassword = QStringLiteral("new-SECRET-9012");
const QString kServiceToken = QStringLiteral("tok-SECRET-1234");
const QString kOtp = QStringLiteral("SECRET-code");
const QJsonObject kUser{{"id", 7}, {"name", "Ada"}, {"email", "ada@example.com"}, {"language", "en"}};
} // namespace

class TestSessionLogging : public QObject
{
    Q_OBJECT
    ServiceFixture f;

private Q_SLOTS:
    void init()
    {
        f.setUp();
        g_lines.clear();
        // Without this rule, debug output that is off by default would never reach the handler,
        // and a secret in it would go unnoticed.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        g_previous = qInstallMessageHandler(capture);
    }
    void cleanup()
    {
        // The handler goes back before the fixture is torn down, so messages from the teardown are
        // not swallowed.
        qInstallMessageHandler(g_previous);
        QLoggingCategory::setFilterRules(QString());
        f.tearDown();
    }

    void signInPathsLogNoSecret()
    {
        CoreAuthController auth;
        auth.onInit();
        const QString email = QStringLiteral("ada@example.com");

        // Accepted sign-in, then a user request.
        f.peer->expect("POST", "/login").respond(200, QJsonObject{{"token", kServiceToken}});
        f.peer->expect("GET", "/user/").respond(200, QJsonObject{{"data", kUser}});
        await(auth.login(email, kPassword));
        QVERIFY(auth.getUser() && auth.getUser()->id);

        // Refused, then failing sign-ins (the failure dialog explains itself).
        f.peer->expect("POST", "/login").respond(401, QJsonObject{{"message", "Wrong credentials"}});
        await(auth.login(email, kPassword));
        f.peer->expect("POST", "/login").respond(200, QJsonObject{{"token", 1234}});
        // The token arrives as a number instead of a string.
        await(auth.login(email, kPassword));
        f.peer->expect("POST", "/login").respond(200, "token=" + kServiceToken.toUtf8(), "text/plain");
        // The reply is not JSON and contains the token, so an error that quoted the body would
        // leak it.
        await(auth.login(email, kPassword));

        // Stored session refused on reload.
        await(f.prefs.setToken(QStringLiteral("Bearer ") + kServiceToken));
        f.peer->expect("GET", "/user/").respond(401, QJsonObject{{"message", "Unauthenticated."}});
        QVERIFY(!await(auth.checkToken()));

        // Sign-up, password reset and new password.
        f.peer->expect("POST", "/register").respond(422, QJsonObject{{"errors", QJsonArray{"Taken"}}});
        await(auth.register_(email, kPassword));
        f.peer->expect("POST", "/verify-reset-password").respond(200, QJsonObject{{"token", kServiceToken}});
        QVERIFY(await(auth.verifyResetPassword(email, kOtp)));
        f.peer->expect("POST", "/new-password-create").respond(200, QJsonObject{{"token", kServiceToken}});
        QVERIFY(await(auth.newPasswordCreate(kNewPassword)));
        f.peer->expect("POST", "/new-password-create").respond(500, "<html>" + kNewPassword.toUtf8());
        // The error page repeats the new password, so quoting the reply would leak it here too.
        QVERIFY(!await(auth.newPasswordCreate(kNewPassword)));
        await(auth.logOut());

        QVERIFY(f.peer->unexpected().isEmpty());
        // An empty list would pass the search below without proving anything, so at least four
        // lines must have been captured.
        QVERIFY2(g_lines.size() > 3, "the failures above must have been logged");
        // Under the REST client's own category.
        QVERIFY(g_lines.filter(QStringLiteral("brivane.api: ")).size() >= 3);
        for (const QString &line : std::as_const(g_lines)) {
            QVERIFY2(!line.contains(QLatin1String("SECRET")), qPrintable(line));
            // Catches a logged authorization header even if its token was masked.
            QVERIFY2(!line.contains(QLatin1String("Bearer")), qPrintable(line));
        }
        // Nor does any dialog show one.
        for (const auto &dialog : f.presenter->dialogs)
            QVERIFY2(!(dialog->contentText + dialog->title).contains(QLatin1String("SECRET")),
                     qPrintable(dialog->contentText));
    }
};

QTEST_GUILESS_MAIN(TestSessionLogging)
#include "tst_session_logging.moc"

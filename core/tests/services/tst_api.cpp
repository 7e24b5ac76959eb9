// The REST client against a scripted HTTPS peer over real TLS: what goes on
// the wire, what each answer turns into, and what the user is shown.

#include "service_fixture.h"
#include "translations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Doubles as the generic "data" record in succeedEverything and as the answer to the user request
// after a login. Its id 7 is what the login test later expects in the preferences as the text "7".
const QJsonObject kUser{{"id", 7}, {"name", "Ada"}, {"email", "ada@example.com"}, {"language", "en"}};
// hourly_rate is text here on purpose: successfulAnswersAreRead expects "45.5" to come back as the
// number 45.5, so turning it into a JSON number would drop that conversion from the test.
const QJsonObject kProject{{"id", 7},          {"name", "Site"},         {"client_id", 3},
                           {"hourly_rate", "45.5"}, {"currency", "EUR"}, {"status", "Active"}};
const QJsonObject kClient{{"id", 3}, {"name", "Acme"}};
// The date has no time part. createLogSucceedsOnlyWith201 reads id 5 and second 61 back from this
// record.
const QJsonObject kLog{{"id", 5}, {"project_id", 7}, {"second", 61}, {"date", "2024-03-05"}, {"title", "Work"}};

// Serialises without whitespace, to give the scripted peer its body as bytes.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The id ends up in the path, so update and delete are expected at /projects/7. The protocol table
// builds the expected body from this same object; changing a field here changes both sides of that
// comparison.
Project sampleProject()
{
    Project p;
    p.id = 7;
    p.name = QStringLiteral("Site");
    return p;
}

// The id 3 is what makes update and delete go to /clients/3.
Client sampleClient()
{
    Client c;
    c.id = 3;
    c.name = QStringLiteral("Acme");
    return c;
}

// Project and name stay unset, which is why the literal body in the protocol table has
// "project_id":null and a name field with a null value. The time 14:30 must not reach the wire:
// the date is expected as "2024-3-5", without zero padding. Changing any value here means changing
// that literal too.
TransactionObject sampleTransaction()
{
    TransactionObject t;
    t.id = 11;
    Currency euro;
    euro.id = 1;
    t.currency = euro;
    t.price = -20;
    t.status = TransactionStatus::paid;
    t.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    return t;
}

// The title is left unset so that createLog has to send "title":null rather than drop the key. The
// 9:00 is not sent either; the expected date is "2024-3-5".
LogObject sampleLog()
{
    LogObject l;
    l.id = 5;
    l.projectId = 7;
    l.second = 61;
    l.date = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    return l;
}

// An id is enough, because a vote sends nothing else: {"feature_suggestion_id":9}.
FeatureSuggestion sampleSuggestion()
{
    FeatureSuggestion s;
    s.id = 9;
    return s;
}

// Answers every request with a success envelope holding every key an
// operation may read; "data" is a list for list reads.
std::optional<ScriptedResponse> succeedEverything(const RecordedRequest &request)
{
    // Matched against the whole path, trailing slash included: GET /projects/ gets a list, while
    // GET /projects/7 and GET /user/ fall through to a single record.
    static const QList<QByteArray> lists{"/projects/", "/clients/", "/transactions/", "/logs/",
                                         "/feature-suggestion/list/", "/configs", "/currencies/"};
    const bool list = request.method == "GET" && lists.contains(request.path);
    QJsonObject body{{"result", true},
                     {"token", "fresh"},
                     {"message", "done"},
                     {"export_data_url", "https://files.example/export/data.zip"},
                     {"feature_vote_count", 4}};
    // The user record stands in for projects, clients, logs and the rest. That is enough because
    // the protocol test throws the results away and looks at the requests.
    body.insert(QStringLiteral("data"), list ? QJsonValue(QJsonArray{}) : QJsonValue(kUser));
    // createLog takes 201 alone as success, so a 200 here would be handled as a refusal and put
    // the "done" message in a dialog.
    const int status = (request.method == "POST" && request.path == "/logs") ? 201 : 200;
    return ScriptedResponse{status, compact(body)};
}

} // namespace

// Qt Test runs init and cleanup around each test function, and around each row of a data-driven
// one, so tests share no peer script, session or dialogs. The interface language is the exception:
// initTestCase sets it once for the whole run.
class TestApi : public QObject
{
    Q_OBJECT
    ServiceFixture f;

    // Looks the text up in the language that is current when it is called. The _data function may
    // use it because Qt Test runs initTestCase before any table is built.
    QString translated(const char *key) { return allTranslations().text(QLatin1String(key)); }

private Q_SLOTS:
    // If this check fails, Qt Test skips the remaining tests. The choice has to outlast the store
    // reset in setUp, since later tests expect "tr" in Accept-Language and "Hata" as a title.
    void initTestCase()
    {
        // Turkish, so a translated title ("Hata") differs from the literal "Error".
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
    }
    void init() { f.setUp(); }
    // Also runs after a failed check, which returns early from the test function. A test may
    // already have dropped the peer itself, as noConnectionIsAQuietFault does; resetting it twice
    // is harmless.
    void cleanup() { f.tearDown(); }

    // No signIn here: setUp leaves the stores without a token, and that is the condition under
    // test. It covers reads, writes and deletes.
    void withoutTokenNothingIsSent()
    {
        constexpr auto none = ApiErrorKind::NoSession;
        QCOMPARE(await(f.api->getProjects()).errorKind(), none);
        QCOMPARE(await(f.api->getProject(QStringLiteral("7"))).errorKind(), none);
        QCOMPARE(await(f.api->deleteAccount()).errorKind(), none);
        QCOMPARE(await(f.api->exportData()).errorKind(), none);
        // Not a count of zero: no vote was counted at all.
        QCOMPARE(await(f.api->voteSuggestion(sampleSuggestion())).errorKind(), none);
        QCOMPARE(await(f.api->setPreferredLanguage(QStringLiteral("tr"))).errorKind(), none);
        QCOMPARE(await(f.api->newPasswordCreate(QStringLiteral("pw"))).errorKind(), none);
        QCOMPARE(await(f.api->createLog(sampleLog())).errorKind(), none);
        QCOMPARE(await(f.api->getUser()).errorKind(), none);
        // Together these two checks show that the calls ended before reaching the network and that
        // a missing session is not reported to the user.
        QVERIFY(f.peer->requests().isEmpty());
        QVERIFY(f.presenter->dialogs.empty());
    }

    // Method, path, headers in order and exact body of every operation.
    void everyOperationSpeaksTheProtocol()
    {
        using HS = Api::HeaderSet;
        // One row of the protocol table. The result of the call is discarded, since the row
        // describes only the request: its line, which set of headers it carries, and its body.
        struct Case {
            const char *name;
            std::function<void(Api &)> call;
            QByteArray method;
            QByteArray path;
            HS headers;
            QByteArray body; // null: no body
        };
        // A default-constructed QByteArray is null, whereas one made from "" is merely empty. The
        // checks below use isNull on it to pick the expected Content-Type.
        const QByteArray noBody;
        // Bodies written out as literals pin key order, number format and values the caller never
        // passes, such as "remember_me":true at login or the repeated password at registration.
        // Bodies built with toJson only pin that the operation sends the record's own
        // serialisation. The deletes of projects, clients, transactions and logs carry a body;
        // deleting the account does not. A new operation needs a row here, and a key in
        // succeedEverything if it reads one not yet there.
        const std::vector<Case> cases{
            {"login", [](Api &a) { (void)await(a.login("ada@example.com", "pw")); }, "POST", "/login", HS::PlainWithMarker,
             R"({"email":"ada@example.com","password":"pw","remember_me":true})"},
            {"register", [](Api &a) { (void)await(a.register_("a@b.co", "", "pw")); }, "POST", "/register",
             HS::PlainWithMarker, R"({"email":"a@b.co","password":"pw","password_confirmation":"pw","name":""})"},
            {"checkEmail", [](Api &a) { (void)await(a.checkEmail("a@b.co")); }, "POST", "/check-email", HS::PlainWithMarker,
             R"({"email":"a@b.co"})"},
            {"resetPassword", [](Api &a) { (void)await(a.resetPassword("a@b.co")); }, "POST", "/reset-password",
             HS::PlainWithMarker, R"({"email":"a@b.co"})"},
            {"verifyResetPassword", [](Api &a) { (void)await(a.verifyResetPassword("a@b.co", "123456")); }, "POST",
             "/verify-reset-password", HS::PlainWithMarker, R"({"email":"a@b.co","otp":"123456"})"},
            {"newPasswordCreate", [](Api &a) { (void)await(a.newPasswordCreate("pw2")); }, "POST", "/new-password-create",
             HS::SignedWithMarker, R"({"password":"pw2","password_confirmation":"pw2"})"},
            {"getUser", [](Api &a) { (void)await(a.getUser()); }, "GET", "/user/", HS::Signed, noBody},
            {"setPreferredLanguage", [](Api &a) { (void)await(a.setPreferredLanguage("tr")); }, "POST", "/set-user-fields",
             HS::SignedWithMarker, R"({"fields":[{"key":"language","value":"tr"}]})"},
            {"deleteAccount", [](Api &a) { (void)await(a.deleteAccount()); }, "DELETE", "/user", HS::Signed, noBody},
            {"exportData", [](Api &a) { (void)await(a.exportData()); }, "GET", "/export-data", HS::SignedWithMarker, noBody},
            {"getProjects", [](Api &a) { (void)await(a.getProjects()); }, "GET", "/projects/", HS::Signed, noBody},
            {"getProject", [](Api &a) { (void)await(a.getProject("7")); }, "GET", "/projects/7", HS::Signed, noBody},
            {"createProject", [](Api &a) { (void)await(a.createProject(sampleProject())); }, "POST", "/projects",
             HS::SignedWithMarker, sampleProject().toJson().toJsonBytes()},
            {"updateProject", [](Api &a) { (void)await(a.updateProject(sampleProject())); }, "PUT", "/projects/7",
             HS::SignedWithMarker, sampleProject().toJson().toJsonBytes()},
            {"deleteProject", [](Api &a) { (void)await(a.deleteProject(sampleProject())); }, "DELETE", "/projects/7",
             HS::SignedWithMarker, sampleProject().toJson().toJsonBytes()},
            {"getClients", [](Api &a) { (void)await(a.getClients()); }, "GET", "/clients/", HS::Signed, noBody},
            {"getClient", [](Api &a) { (void)await(a.getClient("3")); }, "GET", "/clients/3", HS::Signed, noBody},
            {"createClient", [](Api &a) { (void)await(a.createClient(sampleClient())); }, "POST", "/clients",
             HS::SignedWithMarker, sampleClient().toJson().toJsonBytes()},
            {"updateClient", [](Api &a) { (void)await(a.updateClient(sampleClient())); }, "PUT", "/clients/3",
             HS::SignedWithMarker, sampleClient().toJson().toJsonBytes()},
            {"deleteClient", [](Api &a) { (void)await(a.deleteClient(sampleClient())); }, "DELETE", "/clients/3",
             HS::SignedWithMarker, sampleClient().toJson().toJsonBytes()},
            {"getTransactions", [](Api &a) { (void)await(a.getTransactions()); }, "GET", "/transactions/", HS::Signed,
             noBody},
            {"createTransaction", [](Api &a) { (void)await(a.createTransaction(sampleTransaction())); }, "POST",
             "/transactions", HS::SignedWithMarker,
             R"({"price":-20,"currency_id":1,"project_id":null,"status":"Paid","date":"2024-3-5","fields":[{"key":"name","value":null}]})"},
            {"updateTransaction", [](Api &a) { (void)await(a.updateTransaction(sampleTransaction())); }, "PUT",
             "/transactions/11", HS::SignedWithMarker, sampleTransaction().toJson().toJsonBytes()},
            {"deleteTransaction", [](Api &a) { (void)await(a.deleteTransaction(sampleTransaction())); }, "DELETE",
             "/transactions/11", HS::SignedWithMarker, sampleTransaction().toJson().toJsonBytes()},
            {"getLogs", [](Api &a) { (void)await(a.getLogs()); }, "GET", "/logs/", HS::Signed, noBody},
            {"createLog", [](Api &a) { (void)await(a.createLog(sampleLog())); }, "POST", "/logs", HS::SignedWithMarker,
             R"({"id":5,"project_id":7,"second":61,"date":"2024-3-5","title":null})"},
            {"updateLog", [](Api &a) { (void)await(a.updateLog(sampleLog())); }, "PUT", "/logs/5", HS::SignedWithMarker,
             sampleLog().toJson().toJsonBytes()},
            {"deleteLog", [](Api &a) { (void)await(a.deleteLog(sampleLog())); }, "DELETE", "/logs/5", HS::SignedWithMarker,
             sampleLog().toJson().toJsonBytes()},
            {"exportLogDataByProjectWithDate",
             [](Api &a) { (void)await(a.exportLogDataByProjectWithDate({7, "2024-1-1", "2024-1-31"})); }, "POST",
             "/export-log-data-project", HS::SignedWithMarker,
             R"({"project_id":7,"start_date":"2024-1-1","end_date":"2024-1-31"})"},
            {"getSuggestions", [](Api &a) { (void)await(a.getSuggestions()); }, "GET", "/feature-suggestion/list/",
             HS::Signed, noBody},
            {"voteSuggestion", [](Api &a) { (void)await(a.voteSuggestion(sampleSuggestion())); }, "POST",
             "/feature-suggestion/vote", HS::SignedWithMarker, R"({"feature_suggestion_id":9})"},
            {"suggestNewFeature", [](Api &a) { (void)await(a.suggestNewFeature("Please add it", "Dark mode")); }, "POST",
             "/feature-suggestion/create", HS::SignedWithMarker,
             R"({"title":"Dark mode","description":"Please add it"})"},
            {"getConfigs", [](Api &a) { (void)await(a.getConfigs()); }, "GET", "/configs", HS::Plain, noBody},
            {"getCurrencies", [](Api &a) { (void)await(a.getCurrencies()); }, "GET", "/currencies/", HS::Plain, noBody},
        };
        // The network stack adds headers of its own, such as Host. Filtering by this list keeps
        // the order check to the headers named here; Accept-Language is checked separately for its
        // value.
        const QList<QByteArray> ours{"Cookie", "Content-Type", "Accept", "X-Requested-With", "Authorization"};
        f.peer->setHandler(succeedEverything);
        for (const Case &c : cases) {
            // Signing in again for each case is needed because some operations change the session:
            // login and verifyResetPassword store the token "fresh" from the answer, and the next
            // signed case would then not send "Bearer case-token".
            f.signIn(QStringLiteral("Bearer case-token"));
            // Forgets the requests of the previous case, so that first() below belongs to this
            // one.
            f.peer->clear();
            c.call(*f.api);
            const QByteArray name(c.name);
            QVERIFY2(!f.peer->requests().isEmpty(), c.name);
            // The first request, not the sole one: after a successful login the client goes on to
            // ask for /user/, which has a row of its own.
            const RecordedRequest &r = f.peer->requests().first();
            QCOMPARE(r.method + ' ' + r.path, c.method + ' ' + c.path);

            // Built in wire order: the three common headers, then the marker, then Authorization.
            // SignedWithMarker therefore expects all five, Signed expects four without
            // X-Requested-With, and Plain expects just these three.
            QList<QByteArray> expected{"Cookie", "Content-Type", "Accept"};
            if (c.headers == HS::PlainWithMarker || c.headers == HS::SignedWithMarker)
                expected.append("X-Requested-With");
            if (c.headers == HS::Signed || c.headers == HS::SignedWithMarker)
                expected.append("Authorization");
            QList<QByteArray> sent;
            // Keeps the order in which the headers were sent. The comparison with the list is
            // case-sensitive, so a header spelled "cookie" would be filtered out and show up as
            // missing.
            for (const QByteArray &header : r.headerNames()) {
                if (ours.contains(header))
                    sent.append(header);
            }
            // The case name is put on both sides so that a failure message says which row broke;
            // QCOMPARE alone would print just the two lists.
            QCOMPARE(name + ": " + sent.join(','), name + ": " + expected.join(','));

            // A null QByteArray compares equal to an empty one, so this line would also pass with
            // no Cookie header at all. The isNull check after it is what demands a header that is
            // present and empty.
            QCOMPARE(r.header("Cookie"), QByteArray(""));
            QVERIFY2(!r.header("Cookie").isNull(), c.name);
            // The charset is announced only when there is a body: GET /projects/ sends plain
            // "application/json", POST /projects adds "; charset=utf-8".
            QCOMPARE(r.header("Content-Type"),
                     c.body.isNull() ? QByteArray("application/json") : QByteArray("application/json; charset=utf-8"));
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
            // The interface is Turkish here: the service answers in it.
            QCOMPARE(r.header("Accept-Language"), QByteArray("tr"));
            if (expected.contains("X-Requested-With"))
                QCOMPARE(r.header("X-Requested-With"), QByteArray("XMLHttpRequest"));
            if (expected.contains("Authorization"))
                QCOMPARE(r.header("Authorization"), QByteArray("Bearer case-token"));
            // A row without a body expects zero bytes on the wire.
            QCOMPARE(name + ": " + r.body, name + ": " + (c.body.isNull() ? QByteArray() : c.body));
        }
        QVERIFY(f.peer->unexpected().isEmpty());
    }

    // Each answer is scripted just before the call that consumes it. The dialogs are not cleared
    // in between, so the list checked at the end also proves that none of the other answers opened
    // one.
    void successfulAnswersAreRead()
    {
        f.signIn();
        // A copy that differs in its id, so that the checks on entries 0 and 1 also prove the
        // order is kept.
        QJsonObject second = kProject;
        second.insert(QStringLiteral("id"), 8);
        f.peer->expect("GET", "/projects/").respond(200, QJsonObject{{"data", QJsonArray{kProject, second}}});
        // The fallback is an empty list, so a failed call is caught by the size check before any
        // element is accessed.
        const auto projects = await(f.api->getProjects()).valueOr({});
        QCOMPARE(projects.size(), std::size_t(2));
        QCOMPARE(projects[0]->id, std::optional<qint64>(7));
        QCOMPARE(projects[0]->hourlyRate, std::optional<double>(45.5));
        QCOMPARE(projects[1]->id, std::optional<qint64>(8));

        f.peer->expect("POST", "/check-email").respond(200, QJsonObject{{"result", true}});
        // Here and below, the fallback given to valueOr differs from the expected value, so a
        // failed call cannot pass for a successful one.
        QCOMPARE(await(f.api->checkEmail(QStringLiteral("a@b.co"))).valueOr(false), true);

        f.peer->expect("GET", "/export-data").respond(200, QJsonObject{{"export_data_url", "https://f.example/a.zip"}});
        QCOMPARE(await(f.api->exportData()).valueOr({}), QStringLiteral("https://f.example/a.zip"));

        f.peer->expect("POST", "/feature-suggestion/vote").respond(200, QJsonObject{{"feature_vote_count", 4}});
        QCOMPARE(await(f.api->voteSuggestion(sampleSuggestion())).valueOr(-1), 4);
        // An answer without the count is still a success and reads as 0. The fallback -1 would
        // mean the call had failed, which is the difference withoutTokenNothingIsSent relies on.
        f.peer->expect("POST", "/feature-suggestion/vote").respond(200, QJsonObject{});
        QCOMPARE(await(f.api->voteSuggestion(sampleSuggestion())).valueOr(-1), 0);

        // A null result reads as false, not as an unreadable answer; with true as the fallback,
        // false can only come from a successful call.
        f.peer->expect("POST", "/feature-suggestion/create").respond(200, QJsonObject{{"result", QJsonValue()}});
        QCOMPARE(await(f.api->suggestNewFeature(QStringLiteral("d"), QStringLiteral("t"))).valueOr(true), false);

        // register: done whatever the body holds; a refusal carries the
        // status and the text shown; an unreadable answer is Malformed.
        f.peer->expect("POST", "/register").respond(200, QJsonObject{});
        QVERIFY(await(f.api->register_(QStringLiteral("a@b.co"), QString(), QStringLiteral("pw"))).ok());
        // Entries of "errors" are shown with a full stop added, so "Taken" becomes "Taken." both
        // in the error and in the dialog.
        f.peer->expect("POST", "/register").respond(422, QJsonObject{{"errors", QJsonArray{"Taken"}}});
        const auto refused = await(f.api->register_(QStringLiteral("a@b.co"), QString(), QStringLiteral("pw")));
        QCOMPARE(refused.errorKind(), ApiErrorKind::Refused);
        QCOMPARE(refused.error().status, 422);
        QCOMPARE(refused.error().message, QStringLiteral("Taken."));
        // The status is a success but the body is not JSON. For registration that counts as
        // Malformed, and it stays silent: the final dialog list has no entry for it.
        f.peer->expect("POST", "/register").respond(200, "<html>");
        QCOMPARE(await(f.api->register_(QStringLiteral("a@b.co"), QString(), QStringLiteral("pw"))).errorKind(),
                 ApiErrorKind::Malformed);

        // A refused export shows the service's reason and offers nothing.
        f.peer->expect("GET", "/export-data").respond(500, QJsonObject{{"message", "Export failed"}});
        QCOMPARE(await(f.api->exportData()).errorKind(), ApiErrorKind::Refused);
        // In the order of the calls. A "message" is shown as received, while the "errors" entry
        // above it gained its full stop.
        QCOMPARE(f.dialogTexts(), (QStringList{QStringLiteral("Taken."), QStringLiteral("Export failed")}));
        QVERIFY(f.peer->unexpected().isEmpty());
    }

    // No signIn beforehand, so the session can only come from the answer. The token "reset" is
    // stored with the scheme in front, as "Bearer reset", ready to be used as the Authorization
    // value.
    void verifiedResetStoresTheSession()
    {
        f.peer->expect("POST", "/verify-reset-password").respond(200, QJsonObject{{"token", "reset"}});
        (void)await(f.api->verifyResetPassword(QStringLiteral("a@b.co"), QStringLiteral("123456")));
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>(QStringLiteral("Bearer reset")));
        QCOMPARE(await(f.prefs.getLogedIn()), true);
    }

    // The rows differ in the body alone; the status is 422 throughout. An empty "shown" stands for
    // two expectations at once: no dialog, and Malformed instead of Refused.
    void refusalShowsTheServiceError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown"); // empty: no dialog at all
        QTest::newRow("message") << QByteArray(R"({"message":"Project not found"})") << "Project not found";
        // An empty list is still a readable reason, so the user gets the general text rather than
        // silence.
        QTest::newRow("empty errors") << QByteArray(R"({"errors":[]})") << translated("somethingWrong");
        // Each entry gets its own full stop and nothing is put between them: "A" and "B" give
        // "A.B.".
        QTest::newRow("two errors") << QByteArray(R"({"errors":["A","B"]})") << "A.B.";
        // A null message counts as absent, and the errors are used in its place.
        QTest::newRow("null message, errors") << QByteArray(R"({"message":null,"errors":["A"]})") << "A.";
        QTest::newRow("neither") << QByteArray(R"({"status":"no"})") << QString();
        QTest::newRow("not JSON") << QByteArray("<html>Bad Gateway</html>") << QString();
        QTest::newRow("errors not a list") << QByteArray(R"({"errors":"A"})") << QString();
        // One entry that is not text makes the whole list unreadable; the "A" before it is not
        // shown on its own.
        QTest::newRow("error not text") << QByteArray(R"({"errors":["A",2]})") << QString();
        QTest::newRow("message not text") << QByteArray(R"({"message":5})") << QString();
        QTest::newRow("body is a list") << QByteArray(R"(["A"])") << QString();
    }

    void refusalShowsTheServiceError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // Without a token the call would end as NoSession and never reach the scripted answer.
        f.signIn();
        f.peer->expect("GET", "/projects/7").respond(422, body);
        const auto answer = await(f.api->getProject(QStringLiteral("7")));
        QVERIFY(!answer.ok());
        QCOMPARE(answer.error().status, 422);
        // A refusal whose reason cannot be read is an unreadable answer.
        QCOMPARE(answer.error().kind, shown.isEmpty() ? ApiErrorKind::Malformed : ApiErrorKind::Refused);
        // For an unreadable reason the absence of a dialog is the last thing to check; the code
        // below dereferences the first one.
        if (shown.isEmpty()) {
            QVERIFY(f.presenter->dialogs.empty());
            return;
        }
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        const auto &dialog = *f.presenter->dialogs.front();
        QCOMPARE(dialog.contentText, shown);
        QCOMPARE(dialog.title, QStringLiteral("Hata"));
        // Only the service's own message gets the desktop width.
        const bool message = QJsonDocument::fromJson(body).object().value(QLatin1String("message")).isString();
        // 1280 * 0.3 is 384. Dialogs built from "errors", the general text included, leave the
        // width unset.
        QCOMPARE(dialog.width, message ? std::optional<double>(1280 * 0.3) : std::optional<double>());
    }

    void messageDialogWidthFollowsThePlatform()
    {
        f.signIn();
        // Switched after setUp has built the client, so the width has to be decided when the
        // dialog is shown, not when the Api is created. The next setUp replaces the platform,
        // which undoes this.
        f.platform.device->kind = PlatformKind::Android;
        f.peer->expect("GET", "/projects/7").respond(404, QJsonObject{{"message", "Gone"}});
        (void)await(f.api->getProject(QStringLiteral("7")));
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        QCOMPARE(f.presenter->dialogs.front()->width, std::optional<double>());
    }

    void createLogSucceedsOnlyWith201()
    {
        f.signIn();
        // The body is a complete, readable log and still does not count: the status decides. With
        // 200 the call is a refusal, and the service's message goes to the user as the reason.
        f.peer->expect("POST", "/logs").respond(200, QJsonObject{{"data", kLog}, {"message", "Stored"}});
        QCOMPARE(await(f.api->createLog(sampleLog())).errorKind(), ApiErrorKind::Refused);
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("Stored")});

        f.peer->expect("POST", "/logs").respond(201, QJsonObject{{"data", kLog}});
        const auto log = await(f.api->createLog(sampleLog())).valueOr(nullptr);
        // valueOr yields a null pointer when the call failed, so this has to come before the
        // fields are read.
        QVERIFY(log);
        QCOMPARE(log->id, std::optional<qint64>(5));
        QCOMPARE(log->second, std::optional<qint64>(61));
    }

    // A list with one unreadable entry is an unreadable answer as a whole,
    // not a shorter list.
    void unreadableListIsMalformed()
    {
        f.signIn();
        // Three readable clients around the number 5: returning the three would hide that
        // something was lost.
        f.peer->expect("GET", "/clients/").respond(200, QJsonObject{{"data", QJsonArray{kClient, kClient, 5, kClient}}});
        QCOMPARE(await(f.api->getClients()).errorKind(), ApiErrorKind::Malformed);
        // "data" is present but is text, not a list.
        f.peer->expect("GET", "/clients/").respond(200, QJsonObject{{"data", "none"}});
        QCOMPARE(await(f.api->getClients()).errorKind(), ApiErrorKind::Malformed);
        // A bare array without the object around it is refused too, even though its entry is a
        // valid client.
        f.peer->expect("GET", "/clients/").respond(200, QJsonArray{kClient});
        QCOMPARE(await(f.api->getClients()).errorKind(), ApiErrorKind::Malformed);
        // Covers all three answers: an unreadable body under a success status opens no dialog.
        QVERIFY(f.presenter->dialogs.empty());
    }

    // A long list arrives over TLS in many pieces: it is read whole and in
    // order, and a break in its last piece still refuses all of it.
    void longListArrivesInPiecesAndIsReadWhole()
    {
        f.signIn();
        // Written as text rather than through QJsonDocument so that the end can be left open: the
        // loop fills the list, and the two answers below close it differently.
        QByteArray list = "{\"data\":[";
        constexpr int count = 20000;
        for (int i = 0; i < count; ++i) {
            if (i)
                list += ',';
            // arg(i) replaces both places marked %1, the id and the title. For i = 10 the entry
            // has id 10, project_id 3, second 30 and the title "Work 10".
            list += QStringLiteral(R"({"id":%1,"project_id":%2,"second":%3,"date":"2024-03-05","title":"Work %1"})")
                        .arg(i)
                        .arg(i % 7)
                        .arg(i * 3)
                        .toUtf8();
        }
        f.peer->expect("GET", "/logs/").respond(200, list + "]}");
        const auto logs = await(f.api->getLogs());
        // value() is read right after this, so a failed call has to stop the test here.
        QVERIFY(logs.ok());
        QCOMPARE(logs.value().size(), std::size_t(count));
        // Samples entries 0, 1, 10000 and 19999: both ends and the middle are enough to notice
        // lost, doubled or reordered pieces.
        for (int i : {0, 1, count / 2, count - 1}) {
            QCOMPARE(logs.value()[std::size_t(i)]->id, std::optional<qint64>(i));
            QCOMPARE(logs.value()[std::size_t(i)]->title, std::optional<QString>(QStringLiteral("Work %1").arg(i)));
        }
        // All 20000 entries are complete and only the closing brace of the outer object is
        // missing. The answer must still be refused, not returned as the entries read so far.
        f.peer->expect("GET", "/logs/").respond(200, list + "]");
        QCOMPARE(await(f.api->getLogs()).errorKind(), ApiErrorKind::Malformed);
    }

    // The currency is required to build the body, so the call fails before anything is sent. The
    // caller gets Malformed as a value, and no dialog appears.
    void incompleteRecordFailsOnlyThatRequest()
    {
        f.signIn();
        TransactionObject noCurrency = sampleTransaction();
        noCurrency.currency.reset();
        QCOMPARE(await(f.api->createTransaction(noCurrency)).errorKind(), ApiErrorKind::Malformed);
        QVERIFY(f.peer->requests().isEmpty());
        QVERIFY(f.presenter->dialogs.empty());
    }

    // The expected text depends on which charset the Content-Type names, and Latin-1 applies when
    // it names none. The same name is sent as different bytes to tell the cases apart.
    void responsesDecodeByTheirCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("name"); // the bytes of the client's name on the wire
        QTest::addColumn<QString>("read");    // empty: the answer is a fault
        // In UTF-8 the ë is two bytes, C3 AB; in Latin-1 it is the single byte EB.
        const QByteArray utf8 = QStringLiteral("Zoë").toUtf8();
        const QByteArray latin1 = QStringLiteral("Zoë").toLatin1();
        QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8") << utf8 << "Zoë";
        QTest::newRow("quoted, upper case") << QByteArray("application/json; charset=\"UTF-8\"") << utf8 << "Zoë";
        QTest::newRow("no charset: latin-1") << QByteArray("application/json") << latin1 << "Zoë";
        // Shows that the charset is not guessed from the bytes: C3 AB read as Latin-1 gives the
        // two characters Ã and «.
        QTest::newRow("no charset, utf-8 bytes") << QByteArray("application/json") << utf8 << "ZoÃ«";
        QTest::newRow("no content type") << QByteArray() << latin1 << "Zoë";
        QTest::newRow("iso-8859-1") << QByteArray("application/json;charset=ISO-8859-1") << latin1 << "Zoë";
        // In UTF-16 the braces and quotes are two bytes wide as well, so the name cannot be pasted
        // into an ASCII frame. This row carries the whole document in the "name" column.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        const QByteArray wide = utf16(QStringLiteral(R"({"data":[{"id":3,"name":"Zoë"}]})"));
        QTest::newRow("utf-16le") << QByteArray("application/json; charset=utf-16le") << wide << "Zoë";
        // The lone byte EB followed by a quote is not valid UTF-8. The answer is refused rather
        // than shown with a replacement character.
        QTest::newRow("malformed utf-8") << QByteArray("application/json; charset=utf-8") << latin1 << QString();
        // An unknown name is a fault and does not fall back to Latin-1, unlike a missing one.
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=klingon") << utf8 << QString();
    }

    void responsesDecodeByTheirCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, name);
        QFETCH(QString, read);
        f.signIn();
        // A value that starts with a brace is taken as the complete body. This also holds for the
        // UTF-16LE row, whose first byte is 7B, the brace, followed by a zero byte.
        const QByteArray body =
            name.startsWith("{") ? name : "{\"data\":[{\"id\":3,\"name\":\"" + name + "\"}]}";
        f.peer->expect("GET", "/clients/").respond(200, body, contentType);
        // A fault becomes an empty list here, which is what the rows with an empty "read" expect.
        const auto clients = await(f.api->getClients()).valueOr({});
        if (read.isEmpty()) {
            QVERIFY(clients.empty());
        } else {
            QCOMPARE(clients.size(), std::size_t(1));
            QCOMPARE(clients[0]->name, std::optional<QString>(read));
        }
        QVERIFY(f.presenter->dialogs.empty());
    }

    void loginStoresTheSessionForTheUserRequest()
    {
        // Both answers are scripted before the call, because login sends the second request itself
        // once it has the token.
        f.peer->expect("POST", "/login").respond(200, QJsonObject{{"token", "abc"}});
        f.peer->expect("GET", "/user/").respond(200, QJsonObject{{"data", kUser}});
        const auto user = await(f.api->login(QStringLiteral("ada@example.com"), QStringLiteral("pw"))).valueOr(nullptr);
        QVERIFY(user);
        QCOMPARE(user->id, std::optional<qint64>(7));
        QCOMPARE(f.peer->requests().size(), 2);
        // The token from the first answer already has to be in use here: "abc" is sent as "Bearer
        // abc", the same text that is then found in the store.
        QCOMPARE(f.peer->requests()[1].header("Authorization"), QByteArray("Bearer abc"));
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>(QStringLiteral("Bearer abc")));
        QCOMPARE(await(f.prefs.getLogedIn()), true);
        // The id comes from the user record, not from the login answer: the number 7 is stored as
        // text.
        QCOMPARE(await(f.prefs.getUserId()), QStringLiteral("7"));
    }

    void refusedLoginShowsTheServiceMessageOnly()
    {
        f.peer->expect("POST", "/login").respond(401, QJsonObject{{"message", "Wrong credentials"}});
        QCOMPARE(await(f.api->login(QStringLiteral("ada@example.com"), QStringLiteral("bad"))).errorKind(),
                 ApiErrorKind::Refused);
        // A refused login must not go on to ask for /user/.
        QCOMPARE(f.peer->requests().size(), 1);
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("Wrong credentials")});
        QCOMPARE(f.presenter->dialogs.front()->title, QStringLiteral("Hata"));
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>());
    }

    // Other unreadable answers stay silent, but a login tells the user why it failed. The dialog
    // names the key it could not read, and its title is the untranslated "Error", not "Hata".
    void failedLoginExplainsItselfUnderTheLiteralTitle()
    {
        f.peer->expect("POST", "/login").respond(200, QJsonObject{{"token", 12}}); // token is not text
        QCOMPARE(await(f.api->login(QStringLiteral("ada@example.com"), QStringLiteral("pw"))).errorKind(),
                 ApiErrorKind::Malformed);
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        QCOMPARE(f.presenter->dialogs.front()->title, QStringLiteral("Error"));
        QVERIFY(f.presenter->dialogs.front()->contentText.contains(QLatin1String("token")));
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>());
    }

    // The token is accepted and then the user request is refused. The session from the first step
    // must not survive the second, or the app would count as signed in without a user.
    void acceptedLoginWithRefusedUserLeavesNoSession()
    {
        f.peer->expect("POST", "/login").respond(200, QJsonObject{{"token", "abc"}});
        f.peer->expect("GET", "/user/").respond(403, QJsonObject{{"message", "Confirm your e-mail"}});
        const auto user = await(f.api->login(QStringLiteral("ada@example.com"), QStringLiteral("pw"))).valueOr(nullptr);
        // The login still succeeds here, with a user object that has no id. Callers therefore
        // cannot take a non-null user as proof of a session.
        QVERIFY(user);
        QCOMPARE(user->id, std::optional<qint64>());
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>());
        QCOMPARE(await(f.prefs.getLogedIn()), false);
    }

    void refusedUserRequestClearsTheSessionInOrder()
    {
        f.signIn();
        // signIn has just written to both stores; clearing the logs leaves the entries made by the
        // refused request for the comparison below.
        f.platform.preferences->log.clear();
        f.platform.credentials->log.clear();
        f.peer->expect("GET", "/user/").respond(401, QJsonObject{{"message", "Unauthenticated."}});
        QCOMPARE(await(f.api->getUser()).errorKind(), ApiErrorKind::Refused);
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>());
        QCOMPARE(await(f.prefs.getLogedIn()), false);
        QCOMPARE(await(f.prefs.getUserId()), QString(QLatin1String("")));
        // The token is kept in the credential store, the other two values in the preferences. The
        // login flag is overwritten, not removed, while the user id is removed. With one log per
        // store, the order is checked within the preferences, not between the two stores. The
        // reads above leave no entry in either log.
        QCOMPARE(f.platform.credentials->log, QStringList{QStringLiteral("remove token")});
        QCOMPARE(f.platform.preferences->log,
                 (QStringList{QStringLiteral("set logged_in"), QStringLiteral("remove user_id")}));
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("Unauthenticated.")});
    }

    // The status is 401 as in the test before, but the body is not the service's JSON. A page from
    // something in between says nothing about the token, so the status alone must not sign the
    // user out.
    void unreadableUserAnswerKeepsTheSession()
    {
        f.signIn();
        f.peer->expect("GET", "/user/").respond(401, "<html>proxy</html>", "text/html");
        QCOMPARE(await(f.api->getUser()).errorKind(), ApiErrorKind::Malformed);
        QCOMPARE(await(f.prefs.getToken()), std::optional<QString>(QStringLiteral("Bearer t0k3n")));
        QVERIFY(f.presenter->dialogs.empty());
    }

    void untrustedCertificateIsRefused()
    {
        f.signIn();
        // A transport of its own that does not trust the test CA.
        Api stranger(f.peer->baseUrl(), std::make_shared<HttpsTransport>());
        // An answer is ready, so the failure can only come from the refused certificate. The
        // request list stays empty because the TLS handshake ends before any HTTP is sent.
        f.peer->expect("GET", "/projects/").respond(200, QJsonObject{{"data", QJsonArray{kProject}}});
        QCOMPARE(await(stranger.getProjects()).errorKind(), ApiErrorKind::Network);
        QVERIFY(f.peer->requests().isEmpty());
        QVERIFY(f.presenter->dialogs.empty());
    }

    void extraCaKeepsTheSystemAuthorities()
    {
        const QList<QSslCertificate> trusted = f.api->sslConfiguration().caCertificates();
        // value(0) gives a null certificate when the file holds none, and the check then fails
        // instead of crashing.
        QVERIFY(trusted.contains(QSslCertificate::fromPath(TestHttpsPeer::caCertificatePath()).value(0)));
        // The test CA has to be added to the system's list; replacing the list would cut the
        // client off from ordinary servers.
        for (const QSslCertificate &system : QSslConfiguration::systemCaCertificates())
            QVERIFY(trusted.contains(system));
        // Adding an authority must leave the verification of the peer switched on.
        QCOMPARE(f.api->sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
    }

    void plainHttpIsNeverUsed()
    {
        // With a token present, the refusal cannot be NoSession; it has to come from the address.
        // The login below covers a call that needs no token.
        f.signIn();
        // A real listener on a free port, so that any attempt to connect would be noticed.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        Api insecure(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(plain.serverPort())));
        QVERIFY(!insecure.isBaseUrlSecure());
        QCOMPARE(await(insecure.getProjects()).errorKind(), ApiErrorKind::Network);
        QCOMPARE(await(insecure.login(QStringLiteral("ada@example.com"), QStringLiteral("pw"))).errorKind(),
                 ApiErrorKind::Network);
        // Refused before connecting: nothing can have reached the listener.
        QVERIFY(!plain.waitForNewConnection(0));
    }

    void noConnectionIsAQuietFault()
    {
        f.signIn();
        // Copied while the peer still exists; after the reset the port has no listener.
        const QUrl gone = f.peer->baseUrl();
        f.peer.reset();
        Api api(gone);
        // The client trusts the test CA, so that the missing connection is the one reason left for
        // the failure.
        api.addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());
        QCOMPARE(await(api.getProjects()).errorKind(), ApiErrorKind::Network);
        QCOMPARE(await(api.deleteAccount()).errorKind(), ApiErrorKind::Network);
        QVERIFY(f.presenter->dialogs.empty());
    }

    // A peer that accepts the connection and never answers: the request
    // fails after the transfer time-out, as a time-out, and the user is told
    // once for requests that stalled together.
    void silentPeerTimesOut()
    {
        f.signIn();
        // Never reads or writes, so the TLS handshake gets no answer and the request hangs until
        // the time-out.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto transport = std::make_shared<HttpsTransport>();
        // Pins the default of 30 seconds before it is shortened. The change below applies to this
        // transport object, so other clients keep their limit.
        QCOMPARE(transport->transferTimeout(), HttpsTransport::defaultTransferTimeout);
        QCOMPARE(HttpsTransport::defaultTransferTimeout, std::chrono::milliseconds(30000));
        transport->setTransferTimeout(std::chrono::milliseconds(300));
        Api api(QUrl(QStringLiteral("https://localhost:%1/api").arg(silent.serverPort())), transport);
        QElapsedTimer clock;
        clock.start();
        // QCoro tasks start running when they are called, so both requests are under way before
        // the first is awaited. Awaiting one before starting the other would make two separate
        // stalls, and the single dialog expected below would no longer be what is tested.
        auto first = api.getProjects();
        auto second = api.getClients();
        QCOMPARE(await(std::move(first)).errorKind(), ApiErrorKind::Timeout);
        QCOMPARE(await(std::move(second)).errorKind(), ApiErrorKind::Timeout);
        // 300 ms less 5 % is 285 ms. The lower bound shows that the request really waited instead
        // of failing at once.
        QVERIFY2(clock.elapsed() >= 285, qPrintable(QString::number(clock.elapsed()))); // a coarse timer may fire 5 % early
        // The connection was made, so the peer's silence caused the failure, not an unreachable
        // port.
        QVERIFY(silent.hasPendingConnections());
        // Two requests timed out, one dialog was shown.
        QCOMPARE(f.dialogTexts(), QStringList{translated("requestTimedOut")});
        QCOMPARE(f.presenter->dialogs.front()->title, QStringLiteral("Hata"));
    }
};

// Starts a QCoreApplication without a GUI: the waiting and the network need its event loop, and
// the dialogs go to the recorder, so no display is required.
QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"

// The billing rules and billable choices: what the session loads, what the
// set operations answer and keep, example mode, and the project page's form
// and log mark that write them.
#include "controller_fixture.h"
#include "controllers/project_page_controller.h"
#include "data_controllers/billing_controller.h"
#include "data_controllers/bindings/billing_binding.h"

#include <QSignalSpy>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {

// One rule as GET /billing lists it, project_id included. The body a PUT sends has no project_id,
// because there the path carries it. Mode and scope go through QLatin1String, so pass plain
// Latin-1 text.
QJsonObject ruleJson(qint64 projectId, const char *mode, int minutes, const char *scope, bool billableDefault)
{
    return {{QStringLiteral("project_id"), projectId},
            {QStringLiteral("rounding_mode"), QLatin1String(mode)},
            {QStringLiteral("rounding_minutes"), minutes},
            {QStringLiteral("rounding_scope"), QLatin1String(scope)},
            {QStringLiteral("billable_default"), billableDefault}};
}

// Takes a QJsonValue rather than a bool so that a test can also answer with null: choiceJson(9,
// QJsonValue()) says that log 9 has no choice of its own.
QJsonObject choiceJson(qint64 logId, const QJsonValue &billable)
{
    return {{QStringLiteral("log_id"), logId}, {QStringLiteral("billable"), billable}};
}

// One GET /billing answers both lists at once, so a test that scripts it decides rules and choices
// together; an empty array means none are stored.
QJsonObject billingJson(const QJsonArray &projects, const QJsonArray &logs)
{
    return json::envelope(QJsonObject{{QStringLiteral("projects"), projects}, {QStringLiteral("logs"), logs}});
}

// Looked up anew on each call, since setUp and tearDown reset the registry.
// BillingBinding().dependencies() has to run first in a test, because startCore does not register
// this controller.
BillingController *billing()
{
    return Get::find<BillingController>();
}

Router &router()
{
    return Router::instance();
}

} // namespace

// Drives the real controllers and router against the scripted peer, so a test can check both the
// body that was sent and what the controller holds afterwards.
class TestBilling : public QObject
{
    Q_OBJECT

    ControllerFixture f;

    // Signed in with project 5 (rule: up to 15 per entry, not billable by
    // default) and its logs 9 and 10; log 10 is billable on its own.
    void signedIn()
    {
        // The answers are scripted before signIn, which starts the reads. /billing needs its own:
        // the fixture's default handler answers only /currencies/ and paths that end in a slash.
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("Ada"))}));
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(5, QStringLiteral("Site"), 1)}));
        f.peer->expect("GET", "/logs/").respond(200, json::envelope(QJsonArray{json::log(9, 5, 600), json::log(10, 5, 60)}));
        f.peer->expect("GET", "/billing")
            .respond(200, billingJson(QJsonArray{ruleJson(5, "up", 15, "entry", false)},
                                      QJsonArray{choiceJson(10, true)}));
        f.startCore();
        // Registered before signIn so that the controller is already there when the user is set.
        BillingBinding().dependencies();
        f.signIn();
        // signIn waits only until its four list requests reach the peer, and /billing is not among
        // them. Waiting here for the loaded state lets tests read rules and logs at once, and
        // leaves the first /billing answer used up before a test scripts another.
        QTRY_VERIFY(billing()->loaded());
        QTRY_COMPARE(f.logController()->logs().size(), std::size_t(2));
    }

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and around each data row, so rows
    // share no session, route stack or scripted answers.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void theSessionsRulesFillTheSeamAndOthersFollowTheDefaults()
    {
        signedIn();
        // Reads through the BillingSource interface, which tells "nothing stored" apart from a
        // value: project 6 and log 9 answer with an empty optional, not with a default.
        const BillingSource &source = *billing();
        const std::optional<ProjectBillingWire> rule = source.projectBilling(5);
        QVERIFY(rule);
        QCOMPARE(rule->roundingMode, QStringLiteral("up"));
        QCOMPARE(rule->roundingMinutes, 15);
        QCOMPARE(rule->roundingScope, QStringLiteral("entry"));
        QCOMPARE(rule->billableDefault, false);
        QVERIFY(!source.projectBilling(6));
        QCOMPARE(source.logBillable(10), std::optional<bool>(true));
        // This checks that the optional is empty. A stored choice of false would be a filled
        // optional and would fail here.
        QVERIFY(!source.logBillable(9));
        // A log without its own choice takes its project's default; a
        // project without a rule bills every minute, billable.
        QCOMPARE(billing()->isLogBillable(9, 5), false);
        QCOMPARE(billing()->isLogBillable(10, 5), true);
        // Neither log 11 nor project 6 is in the scripted data, so this falls through both
        // lookups, the log's choice and the project's rule, to the built-in default.
        QCOMPARE(billing()->isLogBillable(11, 6), true);
        // Where projectBilling(6) is empty, ruleFor(6) still answers a complete rule, so its
        // callers need no case for a missing one.
        QCOMPARE(billing()->ruleFor(6), (ProjectBilling{6, QStringLiteral("none"), 1, QStringLiteral("entry"), true}));

        // Another account: nothing of the first is held, its own is read.
        f.peer->expect("GET", "/billing").respond(200, billingJson({}, {}));
        auto other = std::make_shared<UserObject>();
        other->id = 8;
        // The user is replaced without signing out first. The two checks after this do not wait,
        // so setUser itself has to drop the first account's data, before the new answer can
        // arrive.
        f.auth()->setUser(other);
        QVERIFY(!billing()->projectBilling(5));
        QVERIFY(!billing()->logBillable(10));
        QTRY_VERIFY(billing()->loaded());
    }

    void aServiceWithoutBillingLeavesNothingHeldAndShowsNothing()
    {
        f.peer->expect("GET", "/billing").respond(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("There is nothing at this address.")}});
        f.startCore();
        BillingBinding().dependencies();
        f.signIn();
        // Both waits are needed before checking that nothing happened: the first sees the request
        // arrive, the second sees its answer handled. Without them loaded() could be false merely
        // because the answer was still on its way.
        QVERIFY(f.waitForRequest("GET", "/billing"));
        QVERIFY(f.idle());
        QVERIFY(!billing()->loaded());
        QVERIFY(f.presenter->dialogs.empty());
    }

    void setOperationsAnswerWithTheirOutcome_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("failure"); // -1: stored
        // The "stored" answers repeat the values the test sends, so the held rule should read
        // "nearest" afterwards whether one thinks of the request or of the answer.
        const QByteArray rule = QJsonDocument(json::envelope(ruleJson(5, "nearest", 6, "total", true))).toJson();
        const QByteArray choice = QJsonDocument(json::envelope(choiceJson(9, true))).toJson();
        // One refusal body serves both operations. The rows pair it with 422 and 404, and both
        // statuses have to come out as Refused.
        const QByteArray refusal = R"({"message": "Rounding must be one of: none."})";
        QTest::newRow("rule stored") << "rule" << 200 << rule << -1;
        QTest::newRow("rule refused") << "rule" << 422 << refusal << int(ApiErrorKind::Refused);
        // A success status is not enough: data is an array here where one rule object is expected,
        // so the result is Malformed and nothing may be stored.
        QTest::newRow("rule answer unreadable") << "rule" << 200 << QByteArray(R"({"data": []})")
                                                << int(ApiErrorKind::Malformed);
        QTest::newRow("choice stored") << "choice" << 200 << choice << -1;
        QTest::newRow("choice refused") << "choice" << 404 << refusal << int(ApiErrorKind::Refused);
        // billable may be true, false or null; the text "yes" is none of these and must not be
        // read as true.
        QTest::newRow("choice answer unreadable")
            << "choice" << 200 << QByteArray(R"({"data": {"log_id": 9, "billable": "yes"}})")
            << int(ApiErrorKind::Malformed);
    }

    void setOperationsAnswerWithTheirOutcome()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(int, failure);
        signedIn();
        // Created after signedIn so that the signals of the first load are not counted; only the
        // set operation's own signal is.
        QSignalSpy changed(billing(), &Controller::updated);
        bool ok = false;
        std::optional<ApiErrorKind> kind;
        if (operation == QLatin1String("rule")) {
            f.peer->expect("PUT", "/projects/5/billing").respond(status, answer);
            const ApiResult<ProjectBilling> r = await(billing()->setProjectBilling(
                ProjectBilling{5, QStringLiteral("nearest"), 6, QStringLiteral("total"), true}));
            ok = r.ok();
            kind = r.errorKind();
            QCOMPARE(f.requests("PUT", "/projects/5/billing").first().jsonBody(),
                     (QJsonObject{{QStringLiteral("rounding_mode"), QStringLiteral("nearest")},
                                  {QStringLiteral("rounding_minutes"), 6},
                                  {QStringLiteral("rounding_scope"), QStringLiteral("total")},
                                  {QStringLiteral("billable_default"), true}}));
            // A failed write leaves the rule as it was loaded. For example, status 422 gives ok ==
            // false, and project 5 still reads "up".
            QCOMPARE(billing()->ruleFor(5).roundingMode, ok ? QStringLiteral("nearest") : QStringLiteral("up"));
        } else {
            f.peer->expect("PUT", "/logs/9/billing").respond(status, answer);
            const ApiResult<LogBilling> r = await(billing()->setLogBillable(9, true));
            ok = r.ok();
            kind = r.errorKind();
            QCOMPARE(f.requests("PUT", "/logs/9/billing").first().jsonBody(),
                     (QJsonObject{{QStringLiteral("billable"), true}}));
            // Log 9 had no choice of its own before, so after a failure it must be empty again
            // rather than false.
            QCOMPARE(billing()->logBillable(9), ok ? std::optional<bool>(true) : std::nullopt);
        }
        QCOMPARE(ok, failure < 0);
        // kind is read only where a failure is expected. The comparison before this has already
        // ended the test if the operation succeeded after all, so the optional is filled here.
        if (failure >= 0)
            QCOMPARE(int(*kind), failure);
        // Listeners hear exactly one update for a stored change and none for a failed one, since
        // nothing they show has changed.
        QCOMPARE(changed.size(), ok ? 1 : 0);
    }

    void aRuleTheServiceWouldRefuseIsNotSent()
    {
        signedIn();
        // Each rule breaks a single field, the mode, the minutes (7) or the scope, and keeps the
        // others valid, so every check has to catch its own case.
        for (const ProjectBilling &bad : {ProjectBilling{5, QStringLiteral("ceil"), 15, QStringLiteral("entry"), true},
                                          ProjectBilling{5, QStringLiteral("up"), 7, QStringLiteral("entry"), true},
                                          ProjectBilling{5, QStringLiteral("up"), 15, QStringLiteral("week"), true}}) {
            const ApiResult<ProjectBilling> r = await(billing()->setProjectBilling(bad));
            // A rule stopped before sending fails with the same kind as an unreadable answer; the
            // empty list of writes is what tells the two apart.
            QVERIFY(r.failedWith(ApiErrorKind::Malformed));
        }
        QVERIFY(f.writes().isEmpty());
    }

    void exampleModeHoldsTheSamplesAndKeepsChangesLocal()
    {
        f.startCore();
        BillingBinding().dependencies();
        f.enterExampleMode();
        QTRY_VERIFY(billing()->loaded());
        QCOMPARE(billing()->ruleFor(121212).roundingMinutes, 15);
        QCOMPARE(billing()->ruleFor(121213).roundingScope, QStringLiteral("total"));
        // The two logs of each sample project answer differently, so at least one of each pair has
        // its own choice and does not just follow the project's default.
        QCOMPARE(billing()->isLogBillable(12212, 121212), false);
        QCOMPARE(billing()->isLogBillable(1212, 121212), true);
        QCOMPARE(billing()->isLogBillable(102122, 121213), true);
        QCOMPARE(billing()->isLogBillable(10212, 121213), false);

        QVERIFY(await(billing()->setProjectBilling(
                          ProjectBilling{121212, QStringLiteral("down"), 30, QStringLiteral("total"), false}))
                    .ok());
        // nullopt removes the log's own choice, whereas false would store one. That is why
        // logHasOwnChoice is checked afterwards.
        QVERIFY(await(billing()->setLogBillable(12212, std::nullopt)).ok());
        QCOMPARE(billing()->ruleFor(121212).roundingMode, QStringLiteral("down"));
        QVERIFY(!billing()->logHasOwnChoice(12212));
        QVERIFY(f.idle());
        QVERIFY(f.writes().isEmpty());

        // Leaving example mode takes the samples away.
        f.enterExampleMode();
        // enterExampleMode is a toggle, so its second call leaves the mode. These checks do not
        // wait, so the samples must be gone by the time that call returns.
        QVERIFY(!billing()->hasRule(121213));
        QVERIFY(!billing()->loaded());
    }

    // The mark on a log turns over; back at the project's default the log
    // follows its project again, so nothing of it stays stored.
    void aLogsMarkTurnsOverAndReturnsToItsProject()
    {
        signedIn();
        ProjectPageController page;
        // Log 9 gets two answers, used in the order they are scripted: first its own choice, then
        // null for having none.
        f.peer->expect("PUT", "/logs/9/billing").respond(200, json::envelope(choiceJson(9, true)));
        f.peer->expect("PUT", "/logs/9/billing").respond(200, json::envelope(choiceJson(9, QJsonValue())));
        f.peer->expect("PUT", "/logs/10/billing").respond(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("down")}});

        // Project 5 defaults to not billable. The first toggle takes log 9 from false to true,
        // which differs from the default, so true is sent. The second takes it back to false,
        // which equals the default, so null is sent in place of false.
        QVERIFY(await(page.toggleLogBillableTask(9)).ok());
        QCOMPARE(billing()->logBillable(9), std::optional<bool>(true));
        QVERIFY(await(page.toggleLogBillableTask(9)).ok());
        QVERIFY(!billing()->logHasOwnChoice(9));
        QCOMPARE(billing()->isLogBillable(9, 5), false);
        const auto sent = f.requests("PUT", "/logs/9/billing");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].jsonBody(), (QJsonObject{{QStringLiteral("billable"), true}}));
        QCOMPARE(sent[1].jsonBody(), (QJsonObject{{QStringLiteral("billable"), QJsonValue()}}));

        // Refused: the mark stays as it was, and the caller hears why.
        const ApiResult<LogBilling> refused = await(page.toggleLogBillableTask(10));
        QVERIFY(refused.failedWith(ApiErrorKind::Refused));
        QCOMPARE(billing()->logBillable(10), std::optional<bool>(true));
    }

    // A billingStatus of 0 means that no rule request is scripted or expected. leaves says whether
    // saving takes the form off the route stack.
    void theEditFormShowsTheRuleAndSendsItOnlyWhenChanged_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("billingStatus");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("unchanged: only the project") << "up" << 0 << true;
        QTest::newRow("changed and stored") << "nearest" << 200 << true;
        QTest::newRow("changed and refused: the form stays") << "nearest" << 422 << false;
    }

    void theEditFormShowsTheRuleAndSendsItOnlyWhenChanged()
    {
        QFETCH(QString, mode);
        QFETCH(int, billingStatus);
        QFETCH(bool, leaves);
        signedIn();
        const QJsonObject listed = json::project(5, QStringLiteral("Site"), 1);
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(listed));
        // Saving the project succeeds in every row, so only the billing request can keep the form
        // open.
        f.peer->expect("PUT", "/projects/5").respond(200, json::envelope(listed));
        if (billingStatus == 200)
            f.peer->expect("PUT", "/projects/5/billing").respond(200, json::envelope(ruleJson(5, "nearest", 15, "entry", false)));
        else if (billingStatus)
            f.peer->expect("PUT", "/projects/5/billing")
                .respond(billingStatus, QJsonObject{{QStringLiteral("message"), QStringLiteral("Rounding must be one of: none.")}});
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/project_list"));
        router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QStringLiteral("5")}});
        auto *page = Get::find<ProjectPageController>();
        // The form is tied to the key of the route on top, so the push has to come first.
        page->openForm(router().currentKey());
        await(page->setTargetProjectTask(5));
        QCOMPARE(page->roundingModeChoice()->value().toString(), QStringLiteral("up"));
        QCOMPARE(page->roundingMinutesChoice()->value().toInt(), 15);
        QCOMPARE(page->roundingScopeChoice()->value().toString(), QStringLiteral("entry"));
        QCOMPARE(page->billableChoice()->value().toBool(), false);
        // Filling the fields from the stored rule must not count as an edit.
        QVERIFY(!page->editFormKey()->hasChanges());

        // In the first row this sets "up" over "up". The value does not change, so no billing
        // request may follow.
        page->roundingModeChoice()->setValue(mode);
        await(page->editProjectTask());
        QCOMPARE(f.requests("PUT", "/projects/5").size(), 1);
        QCOMPARE(f.requests("PUT", "/projects/5/billing").size(), billingStatus ? 1 : 0);
        const QStringList list{QStringLiteral("/dashboard"), QStringLiteral("/project_list")};
        // Leaving pops only the edit route: three routes become the two listed here. In the
        // refused row the third is still there and the comparison is false, as leaves expects.
        QCOMPARE(router().routes() == list, leaves);
        if (!leaves) {
            // The project itself was already saved at this point; only the rule failed. The form
            // stays with an error to show, and the held rule is still the loaded one.
            QVERIFY(!page->editFormKey()->saveError().isEmpty());
            QCOMPARE(billing()->ruleFor(5).roundingMode, QStringLiteral("up"));
        } else {
            QCOMPARE(billing()->ruleFor(5).roundingMode, mode);
        }
    }

    // The rules read again while an edit form is open (a sign-in's load
    // answering late): a form the user has not touched shows them; one
    // being edited keeps what it shows, and saving it never writes the rule
    // it was filled with over the one now stored.
    void rulesReadWhileTheEditFormIsOpenAreNeverOverwritten_data()
    {
        QTest::addColumn<bool>("editedFirst");
        QTest::newRow("untouched form") << false;
        QTest::newRow("form being edited") << true;
    }

    void rulesReadWhileTheEditFormIsOpenAreNeverOverwritten()
    {
        QFETCH(bool, editedFirst);
        signedIn();
        const QJsonObject listed = json::project(5, QStringLiteral("Site"), 1);
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(listed));
        f.peer->expect("PUT", "/projects/5").respond(200, json::envelope(listed));
        // Scripted after signedIn, which has already used up its own /billing answer, so this one
        // goes to the second read below.
        f.peer->expect("GET", "/billing")
            .respond(200, billingJson(QJsonArray{ruleJson(5, "down", 30, "total", false)}, {}));
        router().start(QStringLiteral("/dashboard"));
        router().push(QStringLiteral("/edit_project"), {{QStringLiteral("project_id"), QStringLiteral("5")}});
        auto *page = Get::find<ProjectPageController>();
        page->openForm(router().currentKey());
        await(page->setTargetProjectTask(5));
        QCOMPARE(page->roundingModeChoice()->value().toString(), QStringLiteral("up"));
        if (editedFirst)
            page->nameController()->setText(QStringLiteral("Site 2"));

        // Stands for the late answer: the stored rule goes from up/15/entry to down/30/total while
        // the form is open.
        await(billing()->setBilling());
        // Changing only the name is enough to protect the whole form, its rounding fields
        // included.
        QCOMPARE(page->roundingModeChoice()->value().toString(),
                 editedFirst ? QStringLiteral("up") : QStringLiteral("down"));
        QCOMPARE(page->editFormKey()->hasChanges(), editedFirst);

        await(page->editProjectTask());
        QCOMPARE(f.requests("PUT", "/projects/5").size(), 1);
        // In the edited row the form shows "up" while "down" is stored. Comparing the fields with
        // the stored rule would find a difference and send "up" back; they have to be compared
        // with what the form was filled with.
        QVERIFY(f.requests("PUT", "/projects/5/billing").isEmpty());
        QCOMPARE(billing()->ruleFor(5).roundingMode, QStringLiteral("down"));
    }
};

// Runs the tests on a QCoreApplication, without a display. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBilling)
#include "tst_billing.moc"

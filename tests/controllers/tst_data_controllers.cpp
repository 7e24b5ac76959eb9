/*
 * Tests the controllers that hold the signed-in user's clients, projects, transactions, logs and
 * feature suggestions. Most tests script a fake HTTP peer first, then start the core and sign in,
 * wait for the loads with the QTRY macros, act on a controller, and check ids, signals, dialogs
 * and the requests that were sent. Tests about answers arriving late bypass the peer and use a
 * list controller whose requests wait on gates that the test opens in a chosen order. The fixture
 * is shared by all tests through one member and set up again around each run, so expectations have
 * to be scripted before the call that triggers the request.
 */
#include "controller_fixture.h"
#include "data_controllers/bindings/feature_suggestion_binding.h"
#include "data_controllers/feature_suggestion_controller.h"
#include "data_controllers/record_ids.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// A record without a name yields an empty string instead of being skipped, so the result has as
// many entries as the list and positions still match.
QStringList clientNames(const RecordList<Client> &clients)
{
    QStringList names;
    for (const auto &c : clients)
        names.append(c->name.value_or(QString()));
    return names;
}

// Accepts a list of whichever record type has an optional id. A missing id shows as -1, so it
// fails a comparison visibly and does not shorten the list.
QList<qint64> ids(const auto &records)
{
    QList<qint64> out;
    for (const auto &r : records)
        out.append(r->id.value_or(-1));
    return out;
}

std::shared_ptr<UserObject> account(qint64 id)
{
    auto user = std::make_shared<UserObject>();
    user->id = id;
    user->email = QStringLiteral("user%1@example.com").arg(id);
    return user;
}

// Leaves project and date unset; the gated tests compare ids only.
RecordPtr<LogObject> logWithId(qint64 id)
{
    auto log = std::make_shared<LogObject>();
    log->id = id;
    log->second = 60;
    return log;
}

// Runs whatever is queued, so that a check after it sees that nothing more happens.
void drainEvents()
{
    // Deferred deletions get their own call because processEvents does not deliver them when no
    // event loop is running above it. Handling one event can queue another, hence several rounds;
    // the fixed number keeps the function from spinning forever on work that keeps requeuing
    // itself. It does not wait for timers that are not yet due.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Lets a request of the fake below wait until the test answers it.
class Gate : public QObject
{
    Q_OBJECT
public:
    // A signal is not remembered: opening the gate before a coroutine waits on it would leave that
    // coroutine suspended. The fake creates a gate and waits on it in one uninterrupted run, so a
    // gate a test can see already has its waiter.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// A list controller whose service answers when the test says so, and in
// the order the test chooses: the fault it finds is an answer for one
// session landing in the next one's list.
class GatedList : public RecordListController<LogObject>
{
public:
    // Only default rules are passed, so what these tests see is the behaviour of the base list
    // controller itself.
    GatedList()
        : RecordListController(SessionRules{}, {})
    {
    }
    using RecordListController::create;

    // One per request, in the order the requests were made.
    std::vector<std::unique_ptr<Gate>> loads;
    // Runs parallel to loads: the answer at an index belongs to the gate at the same index, and
    // both grow together in fetchAll.
    std::vector<RecordList<LogObject>> loadAnswers;
    // Null until a creation reaches storeNew, which is how a test checks that the request is under
    // way. There is a single slot, so a test keeps one creation waiting at a time.
    std::unique_ptr<Gate> storeGate;
    // Read when the store resumes, not when it is called, so it has to be set before the gate is
    // opened.
    RecordPtr<LogObject> storeAnswer;
    // Counts loads and creations together, at the moment they resume past their gate. The
    // controller may still have to handle the result after the count moves, which is why tests
    // that expect no change drain the events as well.
    int answered = 0;

    // The records are put in place before the gate opens, since the resumed coroutine reads them
    // from there. The index must belong to a request already made; it is not checked.
    void answerLoad(std::size_t at, RecordList<LogObject> records)
    {
        loadAnswers[at] = std::move(records);
        loads[at]->open();
    }

protected:
    QCoro::Task<ApiResult<RecordList<LogObject>>> fetchAll() override
    {
        // Taken before the vectors grow and kept in the coroutine's frame, so this request finds
        // its own gate and answer however many later ones are added while it waits.
        const std::size_t at = loads.size();
        // Gates are held by pointer so that their addresses survive a reallocation of the vector;
        // a suspended request is still connected to its gate.
        loads.push_back(std::make_unique<Gate>());
        loadAnswers.emplace_back();
        // The task starts running when called, so the caller gets control back here with the
        // request already registered in loads.
        co_await qCoro(loads[at].get(), &Gate::opened);
        ++answered;
        // Looked up by index after the wait, because the vector may have been reallocated in the
        // meantime.
        co_return loadAnswers[at];
    }
    // Ignores the record it is given and returns what the test put in storeAnswer, which is how a
    // placeholder id becomes 30 in the tests below.
    QCoro::Task<ApiResult<RecordPtr<LogObject>>> storeNew(const LogObject &) override
    {
        storeGate = std::make_unique<Gate>();
        co_await qCoro(storeGate.get(), &Gate::opened);
        ++answered;
        co_return storeAnswer;
    }
    // Updates and deletions answer at once; only loads and creations can be held back.
    QCoro::Task<ApiResult<RecordPtr<LogObject>>> storeChange(const LogObject &) override { co_return storeAnswer; }
    QCoro::Task<ApiResult<bool>> erase(const LogObject &) override { co_return true; }
    // The one sample explains the expected list {kSampleId1} in the example mode row of the late
    // load test.
    [[nodiscard]] RecordList<LogObject> sampleRecords() const override { return {logWithId(kSampleId1)}; }
};
} // namespace

// Qt Test runs the private slots as tests, except init and cleanup. A slot ending in _data fills
// the table for the test of the same name, which then runs once per row.
class TestDataControllers : public QObject
{
    Q_OBJECT
    ControllerFixture f;

private Q_SLOTS:
    // Runs before each test and before each data row, so a row does not see the sign-in or the
    // scripted answers of the one before it.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // Covers the first load, its order, and what a change of user does to a filled and to an empty
    // list.
    void signInLoadsClientsOnceSortedIgnoringCase()
    {
        // Answered out of order and in mixed case on purpose. Sorting by character code would give
        // Bob, Carol, alice, zed; ignoring case gives alice, Bob, Carol, zed.
        f.peer->expect("GET", "/clients/")
            .respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("zed")),
                                                    json::client(2, QStringLiteral("Bob")),
                                                    json::client(3, QStringLiteral("alice")),
                                                    json::client(4, QStringLiteral("Carol"))}));
        f.startCore();
        f.signIn();
        // The answer arrives through the event loop, so this has to keep retrying; once the list
        // is filled, plain comparisons are enough.
        QTRY_COMPARE(f.clientController()->clients().size(), std::size_t(4));
        QCOMPARE(clientNames(f.clientController()->clients()),
                 (QStringList{QStringLiteral("alice"), QStringLiteral("Bob"), QStringLiteral("Carol"),
                              QStringLiteral("zed")}));
        // Waiting for quiet first gives a surplus second request the chance to show up in the
        // count that follows.
        QVERIFY(f.idle());
        QCOMPARE(f.requests("GET", "/clients/").size(), 1);

        // A change of user while clients are listed empties the list; the
        // next change, with the list empty, loads it again.
        auto other = std::make_shared<UserObject>();
        other->id = 8;
        // Checked on the next line without waiting: the list is emptied within setUser, not on a
        // later turn of the event loop.
        f.auth()->setUser(other);
        QVERIFY(f.clientController()->clients().empty());
        auto third = std::make_shared<UserObject>();
        third->id = 9;
        f.auth()->setUser(third);
        // The count includes the load made at sign-in, so 2 means exactly one more request has to
        // appear.
        QVERIFY(f.waitForRequest("GET", "/clients/", 2));
    }

    // With the account's local store open, a service without the changes
    // feed (an older one) still gets its lists read in full, once each.
    void serviceWithoutTheFeedHasTheListsReadInFull()
    {
        // Gives the local store a real directory. It has to be set before the core starts, and it
        // is what makes the controllers ask for the changes feed here.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        f.platform.paths->tempDir = data.path();
        // The 404 on the first page of the feed, from position 0, is what makes the controllers
        // fall back to reading whole lists.
        f.peer->expect("GET", "/changes?since=0&limit=500").respond(404, QJsonObject{{"message", "Not found"}});
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("Acme"))}));
        f.startCore();
        f.signIn();
        QTRY_COMPARE(clientNames(f.clientController()->clients()), QStringList{QStringLiteral("Acme")});
        // The counts below are upper bounds as well: without the wait, a list read twice could
        // pass because its second request had not been sent yet.
        QVERIFY(f.idle());
        QCOMPARE(f.requests("GET", "/changes?since=0&limit=500").size(), 1);
        QCOMPARE(f.requests("GET", "/clients/").size(), 1);
        QCOMPARE(f.requests("GET", "/logs/").size(), 1);
    }

    // What one account loaded is gone as soon as it signs out, from every
    // list; the next account (or example mode) starts from nothing.
    void signOutEmptiesEveryList_data()
    {
        QTest::addColumn<QString>("next");
        // The value "none" matches neither branch at the end of the test, so this row stops after
        // checking that the lists are empty.
        QTest::newRow("signed out") << "none";
        QTest::newRow("another account") << "account";
        QTest::newRow("example mode") << "example";
    }

    void signOutEmptiesEveryList()
    {
        QFETCH(QString, next);
        // The records refer to each other: transaction 9 belongs to project 5, and project 5 to
        // client 1. The selection by client further down depends on that chain.
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("A"))}));
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(5, QStringLiteral("P"), 1)}));
        f.peer->expect("GET", "/transactions/")
            .respond(200, json::envelope(QJsonArray{json::transaction(9, QStringLiteral("T"), QStringLiteral("10"),
                                                                      QStringLiteral("Income"), QStringLiteral("Paid"),
                                                                      QStringLiteral("2024-01-15"), 5)}));
        f.peer->expect("GET", "/logs/").respond(200, json::envelope(QJsonArray{json::log(3, 5, 600)}));
        f.startCore();
        f.signIn();
        QTRY_COMPARE(f.clientController()->clients().size(), std::size_t(1));
        QTRY_COMPARE(f.projectController()->projects().size(), std::size_t(1));
        QTRY_COMPARE(f.transactionController()->transactions().size(), std::size_t(1));
        QTRY_COMPARE(f.logController()->logs().size(), std::size_t(1));
        // Selects through the projects, so it needs them loaded: client 1 owns project 5, which
        // holds transaction 9. The selection is a list of its own, which sign-out has to empty
        // separately.
        f.transactionController()->getTransactionsByClient(1);
        QCOMPARE(f.transactionController()->clientTransactions().size(), std::size_t(1));

        // Runs an event loop until the sign-out has finished. The lists must be empty by then, so
        // the checks after it do not retry.
        QCoro::waitFor(f.auth()->logOut());
        QVERIFY(f.clientController()->clients().empty());
        QVERIFY(f.projectController()->projects().empty());
        QVERIFY(f.transactionController()->transactions().empty());
        QVERIFY(f.transactionController()->clientTransactions().empty());
        QVERIFY(f.logController()->logs().empty());

        if (next == QLatin1String("account")) {
            // The second account's lists are read afresh (the service
            // answers them empty): nothing of the first comes back.
            await(f.prefs.setToken(QStringLiteral("Bearer 0th3r")));
            // The token is stored before the user is set, because setting the user is what starts
            // the loads.
            f.auth()->setUser(account(8));
            QVERIFY(f.waitForRequest("GET", "/transactions/", 2));
            QVERIFY(f.waitForRequest("GET", "/logs/", 2));
            // An empty list proves nothing while an answer is still on its way, so the checks wait
            // until the requests have settled.
            QVERIFY(f.idle());
            QVERIFY(f.clientController()->clients().empty());
            QVERIFY(f.projectController()->projects().empty());
            QVERIFY(f.transactionController()->transactions().empty());
            QVERIFY(f.logController()->logs().empty());
        } else if (next == QLatin1String("example")) {
            // The samples, every one, in every list.
            f.enterExampleMode();
            QCOMPARE(ids(f.clientController()->clients()), (QList<qint64>{121212, 121213, 121214}));
            QCOMPARE(f.projectController()->projects().size(), std::size_t(2));
            QCOMPARE(f.transactionController()->transactions().size(), std::size_t(2));
            QCOMPARE(f.logController()->logs().size(), std::size_t(6));
        }
    }

    // An answer to a request made for one session is dropped when it arrives
    // in another: after a sign-out, after another account signed in, or in
    // example mode.
    void lateLoadOfAnEndedSessionIsDropped_data()
    {
        // Each row names the session that follows the first account and the list that must be
        // shown both before and after the late answer.
        QTest::addColumn<QString>("next");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("signed out") << "none" << QList<qint64>{};
        QTest::newRow("another account") << "account" << QList<qint64>{20};
        QTest::newRow("example mode") << "example" << QList<qint64>{kSampleId1};
    }

    void lateLoadOfAnEndedSessionIsDropped()
    {
        QFETCH(QString, next);
        QFETCH(QList<qint64>, expected);
        // The core is not started and nobody signs in through the service; setUser alone moves the
        // list from one session to the next.
        AuthBinding().dependencies();
        // Get owns the controller and the test keeps a plain pointer. It has to be registered
        // before setUser, or it would miss the change of user that starts its first load.
        auto *list = Get::put(std::make_unique<GatedList>(), true);
        f.auth()->setUser(account(7));
        QCOMPARE(list->loads.size(), std::size_t(1)); // the first account's load, unanswered

        // Ends the first session while its load is still waiting. The sign-out itself asks for
        // nothing: the next account brings the number of loads to 2, not 3.
        f.auth()->setUser(nullptr);
        if (next == QLatin1String("account")) {
            f.auth()->setUser(account(8));
            QCOMPARE(list->loads.size(), std::size_t(2));
            list->answerLoad(1, {logWithId(20)}); // the second account's answer comes first
            QTRY_COMPARE(list->answered, 1);
            QTRY_COMPARE(ids(list->items()), expected);
        } else if (next == QLatin1String("example")) {
            f.enterExampleMode();
        }
        // Fixes the state before the late answer, so that a difference afterwards can only come
        // from that answer.
        QCOMPARE(ids(list->items()), expected);

        // Ids 10 and 11 appear in none of the expected lists, so a single leaked record fails the
        // comparison.
        list->answerLoad(0, {logWithId(10), logWithId(11)});
        // Waits until the late request has really resumed; otherwise the final check could pass
        // before the answer was delivered. With a second account its own load was counted already,
        // which makes 2, else 1.
        QTRY_COMPARE(list->answered, next == QLatin1String("account") ? 2 : 1);
        drainEvents();
        QCOMPARE(ids(list->items()), expected);
    }

    // A record stored for one account whose answer arrives after another
    // signed in is not listed for the second, and its caller hears that
    // nothing was stored for the session it asked in.
    void lateCreationOfAnEndedSessionIsNotListed()
    {
        // Order matters here: the creation starts under account 7, account 8 takes over and gets
        // its list, and only then does the creation's answer arrive.
        AuthBinding().dependencies();
        auto *list = Get::put(std::make_unique<GatedList>(), true);
        f.auth()->setUser(account(7));
        // Answers the first load with nothing, leaving the creation as the only request still open
        // from the first session.
        list->answerLoad(0, {});
        QTRY_COMPARE(list->answered, 1);
        // Runs up to the gate before returning, so the next line can already check that the store
        // was reached. The task is kept to read its result later.
        auto created = list->create(logWithId(kPlaceholderId));
        QVERIFY(list->storeGate);

        // Switches accounts directly, without a sign-out between them. The list is empty, so this
        // starts the second load.
        f.auth()->setUser(account(8));
        list->answerLoad(1, {logWithId(20)});
        QTRY_COMPARE(ids(list->items()), QList<qint64>{20});
        list->storeAnswer = logWithId(30);
        list->storeGate->open();
        // The result tests as false although the fake service did return record 30: success is
        // judged by the session the caller asked in.
        QVERIFY(!QCoro::waitFor(std::move(created)));
        QCOMPARE(ids(list->items()), QList<qint64>{20});
    }

    // A list asked for before a record was stored, and answered after, does
    // not drop that record: the list is asked for again.
    void loadAnsweredAfterACreationKeepsTheCreatedRecord()
    {
        // The load is asked for first and answered last, so its answer describes the service as it
        // was before record 30 existed.
        AuthBinding().dependencies();
        auto *list = Get::put(std::make_unique<GatedList>(), true);
        f.auth()->setUser(account(7));
        QCOMPARE(list->loads.size(), std::size_t(1)); // asked for, not answered yet
        auto created = list->create(logWithId(kPlaceholderId));
        QVERIFY(list->storeGate);
        list->storeAnswer = logWithId(30);
        list->storeGate->open();
        QVERIFY(QCoro::waitFor(std::move(created)));
        // Record 30 is listed on its own, since the load has not brought anything yet.
        QCOMPARE(ids(list->items()), QList<qint64>{30});

        list->answerLoad(0, {logWithId(10)}); // made before the creation reached the service
        // The outdated answer causes a second request instead of being shown: record 10 does not
        // appear, and 30 stays listed until the fresh answer arrives.
        QTRY_COMPARE(list->loads.size(), std::size_t(2));
        QCOMPARE(ids(list->items()), QList<qint64>{30});
        list->answerLoad(1, {logWithId(10), logWithId(30)});
        // One creation and two loads have resumed, which makes 3.
        QTRY_COMPARE(list->answered, 3);
        drainEvents();
        QCOMPARE(ids(list->items()), (QList<qint64>{10, 30}));
    }

    // Entering and leaving both take effect at once, so none of these checks retries.
    void exampleModeShowsTheSamplesAndLeavingEmptiesThem()
    {
        f.startCore();
        f.enterExampleMode();
        QCOMPARE(ids(f.clientController()->clients()), (QList<qint64>{121212, 121213, 121214}));
        QCOMPARE(clientNames(f.clientController()->clients()),
                 (QStringList{QStringLiteral("Sample User 1"), QStringLiteral("Sample User 2"),
                              QStringLiteral("Sample User 3")}));
        QCOMPARE(f.projectController()->projects().size(), std::size_t(2));
        QCOMPARE(f.projectController()->projects()[0]->currencySymbol, QStringLiteral("₺"));
        QCOMPARE(f.projectController()->projects()[1]->totalBudget, 3000.0);
        QCOMPARE(f.transactionController()->transactions().size(), std::size_t(2));
        QCOMPARE(f.logController()->logs().size(), std::size_t(6));
        QVERIFY(f.writes().isEmpty());

        // The same toggle that enters example mode leaves it, and the samples must not remain
        // behind.
        f.auth()->exampleModeToggle();
        QVERIFY(f.clientController()->clients().empty());
        QVERIFY(f.projectController()->projects().empty());
        QVERIFY(f.transactionController()->transactions().empty());
        QVERIFY(f.logController()->logs().empty());
    }

    // Whatever was listed before (here an entry nobody's session loaded),
    // example mode shows exactly the samples, and does so every time.
    void exampleModeShowsExactlyTheSamplesWhateverWasListed()
    {
        // Enters example mode twice, because adding the samples to what is there, and not
        // replacing it, would show only then or with a list that was not empty.
        f.startCore();
        // Goes straight to the model, past the controller. If the samples were appended, the count
        // would be 7 instead of 6.
        f.logController()->logsModel()->append(std::make_shared<LogObject>());
        f.enterExampleMode();
        QCOMPARE(f.logController()->logs().size(), std::size_t(6));
        f.auth()->exampleModeToggle();
        QVERIFY(f.logController()->logs().empty());
        f.enterExampleMode();
        QCOMPARE(f.logController()->logs().size(), std::size_t(6));
        QCOMPARE(f.projectController()->projects().size(), std::size_t(2));
        QCOMPARE(f.transactionController()->transactions().size(), std::size_t(2));
    }

    // Creations in example mode follow other rules than on the service: the record is added at the
    // end, receives an id made locally, and no request goes out.
    void exampleModeCreatesGetLocalIdsAndSendNothing()
    {
        f.startCore();
        f.enterExampleMode();

        auto client = std::make_shared<Client>();
        // Sorts before "Sample User 1", so finding it last shows that the list was not sorted
        // after the creation.
        client->name = QStringLiteral("Aardvark");
        client->id = kPlaceholderId;
        await(f.clientController()->createClient(client));
        // Appended at the end, not sorted in.
        QCOMPARE(f.clientController()->clients().back(), client);

        auto project = std::make_shared<Project>();
        project->id = kPlaceholderId;
        // Refers to the second sample client, listed as "Sample User 2"; the created project still
        // carries the fixed name "Test Client".
        project->clientId = 121213;
        await(f.projectController()->createProject(project));
        QCOMPARE(project->clientName, QStringLiteral("Test Client"));

        auto transaction = std::make_shared<TransactionObject>();
        transaction->id = kPlaceholderId;
        transaction->date = QDateTime::currentDateTime();
        await(f.transactionController()->createTransaction(transaction));

        auto log = std::make_shared<LogObject>();
        log->id = kPlaceholderId;
        // Returns the very object that was passed in, not a copy, so the id written by the
        // controller can be read from it below.
        QCOMPARE(await(f.logController()->createLog(log)), log);

        // The ids were written into the test's own objects, replacing the placeholder.
        // Dereferencing them requires that all four creations have set one.
        for (qint64 id : {*client->id, *project->id, *transaction->id, *log->id}) {
            QVERIFY2(id >= 0 && id < 99999999, qPrintable(QString::number(id)));
        }
        QVERIFY(f.idle());
        QVERIFY(f.writes().isEmpty());
    }

    // Deleting a project in example mode refills the transactions from the samples, leaving out
    // those of projects that no longer exist.
    void exampleModeDeleteOfProjectRestoresItsSampleTransactions()
    {
        f.startCore();
        f.enterExampleMode();
        RecordPtr<Project> second = f.projectController()->findProject(121213);
        // Emptied first, so whatever is listed after the deletion must have been put there by it.
        f.transactionController()->transactionsModel()->reset({});
        await(f.projectController()->deleteProject(second));
        QCOMPARE(ids(f.projectController()->projects()), QList<qint64>{121212});
        // Only the sample of the remaining project comes back.
        QCOMPARE(ids(f.transactionController()->transactions()), QList<qint64>{121212});

        // The delete buttons pass ids; an unknown id changes nothing.
        f.clientController()->deleteClient(qint64(121214));
        // The cast to qint64 picks the overload taking an id instead of a record. Log 1212 is a
        // sample and goes; 5 is unknown, so six logs become five.
        f.logController()->deleteLog(qint64(1212));
        f.logController()->deleteLog(qint64(5));
        QCOMPARE(ids(f.clientController()->clients()), (QList<qint64>{121212, 121213}));
        QCOMPARE(f.logController()->logs().size(), std::size_t(5));
        QVERIFY(f.idle());
        QVERIFY(f.writes().isEmpty());
    }

    // The projects and transactions of a deleted client are not removed locally; the controllers
    // ask the service for both lists again.
    void serverDeleteOfClientReloadsProjectsAndTransactions()
    {
        f.peer->expect("GET", "/clients/")
            .respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("A")),
                                                    json::client(2, QStringLiteral("B"))}));
        f.peer->expect("DELETE", "/clients/1").respond(200, QJsonObject{{QStringLiteral("result"), true}});
        f.startCore();
        f.signIn();
        QTRY_COMPARE(f.clientController()->clients().size(), std::size_t(2));
        // The first loads have to be on record before the deletion, so that a total of 2
        // afterwards means one reload and not a late first request.
        QVERIFY(f.waitForRequest("GET", "/projects/"));
        QVERIFY(f.waitForRequest("GET", "/transactions/"));

        // The deletion is finished only after the reloads were requested, so the counts below need
        // no waiting.
        await(f.clientController()->deleteClient(f.clientController()->findClient(1)));
        QCOMPARE(ids(f.clientController()->clients()), QList<qint64>{2});
        QCOMPARE(f.requests("GET", "/projects/").size(), 2);
        QCOMPARE(f.requests("GET", "/transactions/").size(), 2);
    }

    // The counterpart of the accepted deletion: a 403 leaves the client listed, shows one dialog,
    // and causes no reload of the transactions.
    void refusedDeleteOfClientKeepsTheListAndReloadsNothing()
    {
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("A"))}));
        f.peer->expect("DELETE", "/clients/1").respond(403, QJsonObject{{QStringLiteral("message"), QStringLiteral("no")}});
        f.startCore();
        f.signIn();
        QTRY_COMPARE(f.clientController()->clients().size(), std::size_t(1));
        QVERIFY(f.waitForRequest("GET", "/transactions/"));
        await(f.clientController()->deleteClient(f.clientController()->findClient(1)));
        QCOMPARE(f.clientController()->clients().size(), std::size_t(1));
        QCOMPARE(f.requests("GET", "/transactions/").size(), 1);
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
    }

    // Every change of a list takes the record kind's place in the order and
    // tells the listeners, whichever path (service or example mode) made it.
    void creationOnTheServiceTakesItsPlaceAndNotifies()
    {
        // The new client "carl" belongs between "Bob" and "dora", so an entry merely appended
        // would give 1, 2, 3 instead of 1, 3, 2.
        f.peer->expect("GET", "/clients/")
            .respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("Bob")),
                                                    json::client(2, QStringLiteral("dora"))}));
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(5, QStringLiteral("old"), 1, QStringLiteral("Passive"))}));
        f.peer->expect("POST", "/clients").respond(200, json::envelope(json::client(3, QStringLiteral("carl"))));
        f.peer->expect("POST", "/projects").respond(200, json::envelope(json::project(6, QStringLiteral("new"), 1)));
        f.startCore();
        f.signIn();
        QTRY_COMPARE(f.clientController()->clients().size(), std::size_t(2));
        QTRY_COMPARE(f.projectController()->projects().size(), std::size_t(1));

        // Attached after the first loads, whose own notifications would otherwise be counted too.
        QSignalSpy clientsUpdated(f.clientController(), &Controller::updated);
        auto client = std::make_shared<Client>();
        client->id = kPlaceholderId;
        client->name = QStringLiteral("carl");
        await(f.clientController()->createClient(client));
        // Id 3 comes from the service's answer; the record was sent with the placeholder.
        QCOMPARE(ids(f.clientController()->clients()), (QList<qint64>{1, 3, 2}));
        QCOMPARE(clientsUpdated.size(), 1);

        QSignalSpy projectsUpdated(f.projectController(), &Controller::updated);
        QSignalSpy inserted(f.projectController()->projectsModel(), &QAbstractItemModel::rowsInserted);
        auto project = std::make_shared<Project>();
        project->id = kPlaceholderId;
        project->name = QStringLiteral("new");
        project->clientId = 1;
        await(f.projectController()->createProject(project));
        // Active before passive: the new active project goes first, announced
        // as one inserted row rather than a reset.
        QCOMPARE(ids(f.projectController()->projects()), (QList<qint64>{6, 5}));
        QCOMPARE(projectsUpdated.size(), 1);
        QCOMPARE(inserted.size(), 1);
        // The arguments of rowsInserted are parent, first row and last row, so this reads the
        // first inserted row.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
    }

    // Opening a record fetches its full copy; the copy takes the listed
    // entry's row, announced as one changed row, so a view keeps every row
    // where it was (the next click opens what is under the pointer). A copy
    // that sorts elsewhere (renamed on another computer) stays in the row
    // until the next change sorts the list.
    void openingARecordKeepsTheListsOrder_data()
    {
        // The third column is the order after one more creation, the first change that may move
        // entries again. For "zoe" that is Bob, carl, dora, zoe, or ids 2, 4, 3, 1.
        QTest::addColumn<QString>("kind"); // "client" or "project"
        QTest::addColumn<QString>("fetchedName");
        QTest::addColumn<QList<qint64>>("afterNextChange");
        QTest::newRow("client, same name") << "client" << "alice" << QList<qint64>{1, 2, 4, 3};
        QTest::newRow("client renamed elsewhere") << "client" << "zoe" << QList<qint64>{2, 4, 3, 1};
        // Projects are grouped by status, not sorted by name: the new active "p0" with id 4 goes
        // behind the active 1 and 2 and before the passive 3.
        QTest::newRow("project") << "project" << "p1" << QList<qint64>{1, 2, 4, 3};
    }
    void openingARecordKeepsTheListsOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fetchedName);
        QFETCH(QList<qint64>, afterNextChange);
        const bool clients = kind == QLatin1String("client");
        f.peer->expect("GET", "/clients/")
            .respond(200, json::envelope(QJsonArray{json::client(3, QStringLiteral("dora")),
                                                    json::client(1, QStringLiteral("alice")),
                                                    json::client(2, QStringLiteral("Bob"))}));
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(1, QStringLiteral("p1"), 1),
                                                    json::project(2, QStringLiteral("p2"), 1),
                                                    json::project(3, QStringLiteral("p3"), 1, QStringLiteral("Passive"))}));
        // The listed entries carry no such address, so finding it later proves that the full copy
        // has replaced the short one.
        QJsonObject full = clients ? json::client(1, fetchedName) : json::project(1, fetchedName, 1);
        full.insert(QStringLiteral("email"), QStringLiteral("alice@example.com"));
        f.peer->expect("GET", clients ? "/clients/1" : "/projects/1").respond(200, json::envelope(full));
        if (clients)
            f.peer->expect("POST", "/clients").respond(200, json::envelope(json::client(4, QStringLiteral("carl"))));
        else
            f.peer->expect("POST", "/projects").respond(200, json::envelope(json::project(4, QStringLiteral("p0"), 1)));
        // All answers are scripted before this point, including the creation at the end, because
        // the kind decides which paths will be called.
        f.startCore();
        f.signIn();
        QTRY_COMPARE(f.clientController()->clients().size(), std::size_t(3));
        QTRY_COMPARE(f.projectController()->projects().size(), std::size_t(3));
        // The two models share only their base, which is enough for the signals watched here.
        RecordListModelBase *model = clients ? static_cast<RecordListModelBase *>(f.clientController()->clientsModel())
                                             : f.projectController()->projectsModel();
        const auto listed = [&] { return clients ? ids(f.clientController()->clients()) : ids(f.projectController()->projects()); };
        const QList<qint64> before = listed();
        QCOMPARE(before, (QList<qint64>{1, 2, 3}));

        // Follows the model from here on and fails the test if its signals and its contents
        // disagree.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        // Sorting an item model is announced by a layout change, so this spy would catch entries
        // being reordered.
        QSignalSpy moved(model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy updated(clients ? static_cast<Controller *>(f.clientController()) : f.projectController(),
                           &Controller::updated);
        if (clients)
            await(f.clientController()->getClient(1));
        else
            await(f.projectController()->getProjectDetail(1));
        // Holds for the renamed client as well: "zoe" stays in row 0, where "alice" was.
        QCOMPARE(listed(), before);
        // Added up because none of these may occur; a reset or a remove and insert would make a
        // view lose its place even with the same final order.
        QCOMPARE(removed.size() + inserted.size() + moved.size() + reset.size(), 0);
        QCOMPARE(changed.size(), 1);
        // The first argument of dataChanged is the top left index; row 0 is where id 1 was listed.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(updated.size(), 1);
        if (clients) {
            // Looked up again by id, since the fetched copy may be a different object from the one
            // listed before.
            QVERIFY(f.clientController()->findClient(1)->detailLoaded);
            QCOMPARE(f.clientController()->findClient(1)->email, QStringLiteral("alice@example.com"));
        } else {
            QVERIFY(f.projectController()->findProject(1)->detailLoaded);
        }

        // The next change puts every entry at its place again.
        if (clients) {
            auto client = std::make_shared<Client>();
            client->id = kPlaceholderId;
            client->name = QStringLiteral("carl");
            await(f.clientController()->createClient(client));
        } else {
            auto project = std::make_shared<Project>();
            project->id = kPlaceholderId;
            project->name = QStringLiteral("p0");
            project->clientId = 1;
            await(f.projectController()->createProject(project));
        }
        QCOMPARE(listed(), afterNextChange);
    }

    // Example mode lives in memory: an update there never reaches the
    // service, even when a token happens to be stored.
    void exampleModeUpdateStaysLocal()
    {
        f.startCore();
        f.enterExampleMode();
        await(f.prefs.setToken(QStringLiteral("Bearer stale")));
        QSignalSpy updated(f.clientController(), &Controller::updated);
        RecordPtr<Client> first = f.clientController()->findClient(121212);
        // Changes the listed record itself, as the pointer is shared. The list stays unsorted
        // until updateClient is called.
        first->name = QStringLiteral("Zora");
        await(f.clientController()->updateClient(first));
        // "Zora" comes after "Sample User 3", so the first sample moves to the end.
        QCOMPARE(ids(f.clientController()->clients()), (QList<qint64>{121213, 121214, 121212}));
        QCOMPARE(updated.size(), 1);

        RecordPtr<Project> project = f.projectController()->findProject(121212);
        // The first sample project turns passive and so goes behind the other one.
        project->status = ProjectStatus::passive;
        await(f.projectController()->updateProject(project));
        QCOMPARE(ids(f.projectController()->projects()), (QList<qint64>{121213, 121212}));

        RecordPtr<TransactionObject> payment = f.transactionController()->findTransaction(121212);
        // Nothing was changed in the record; this call only has to show that saving it sends no
        // request.
        await(f.transactionController()->updateTransaction(payment));
        // Holds its own pointer, because the update moves the log within the list: it leaves the
        // front and ends up last.
        auto log = f.logController()->logs().front();
        await(f.logController()->updateLog(log));
        QCOMPARE(f.logController()->logs().back(), log);
        QVERIFY2(f.writes().isEmpty(), qPrintable(QString::number(f.writes().size())));
        QVERIFY(f.presenter->dialogs.empty());
    }

    void projectsListActiveBeforePassiveKeepingOrder()
    {
        // Arrives as passive, active, passive, active. The active ones, 2 and 4, come first, and
        // within each group the order of arrival stays: 2, 4, 1, 3.
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(1, QStringLiteral("p1"), 1, QStringLiteral("Passive")),
                                                    json::project(2, QStringLiteral("p2"), 1),
                                                    json::project(3, QStringLiteral("p3"), 1, QStringLiteral("Passive")),
                                                    json::project(4, QStringLiteral("p4"), 1)}));
        QJsonObject finished = json::project(2, QStringLiteral("p2"), 1, QStringLiteral("Passive"));
        f.peer->expect("PUT", "/projects/2").respond(200, json::envelope(finished));
        f.startCore();
        f.signIn();
        QTRY_COMPARE(f.projectController()->projects().size(), std::size_t(4));
        QCOMPARE(ids(f.projectController()->projects()), (QList<qint64>{2, 4, 1, 3}));

        // Finishing a project moves it behind the active ones.
        RecordPtr<Project> p2 = f.projectController()->findProject(2);
        p2->status = ProjectStatus::passive;
        await(f.projectController()->updateProject(p2));
        // Project 2 ends up last, behind the passive 1 and 3. Regrouping the old order 2, 4, 1, 3
        // in place would give 4, 2, 1, 3, so the updated entry also goes behind its equals.
        QCOMPARE(ids(f.projectController()->projects()), (QList<qint64>{4, 1, 3, 2}));
    }

    void transactionsNewestFirstAndPerClientSelection()
    {
        // Projects 10 and 11 belong to client 1 and project 20 to client 2, so the selection for
        // client 1 has to gather transactions from two projects.
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(10, QStringLiteral("a"), 1),
                                                    json::project(11, QStringLiteral("b"), 1),
                                                    json::project(20, QStringLiteral("c"), 2)}));
        // Dates come both as a plain day and with a time of day, and the two forms have to sort
        // together.
        f.peer->expect("GET", "/transactions/")
            .respond(200,
                     json::envelope(QJsonArray{
                         json::transaction(1, QStringLiteral("old"), QStringLiteral("5"), QStringLiteral("income"),
                                           QStringLiteral("Paid"), QStringLiteral("2023-01-01"), 10),
                         json::transaction(2, QStringLiteral("new"), QStringLiteral("5"), QStringLiteral("income"),
                                           QStringLiteral("Paid"), QStringLiteral("2024-06-01 10:00:00"), 20),
                         json::transaction(3, QStringLiteral("mid"), QStringLiteral("-5"), QStringLiteral("outcome"),
                                           QStringLiteral("Paid"), QStringLiteral("2024-02-01"), 11),
                         // The service keeps dates to the day: among entries of one
                         // day the later created (higher id) comes first.
                         json::transaction(4, QStringLiteral("mid later"), QStringLiteral("7"), QStringLiteral("income"),
                                           QStringLiteral("Paid"), QStringLiteral("2024-02-01"), 11)}));
        f.startCore();
        f.signIn();
        QTRY_COMPARE(f.transactionController()->transactions().size(), std::size_t(4));
        QTRY_COMPARE(f.projectController()->projects().size(), std::size_t(3));
        // June 2024 is first, then the two entries of February 1 with the higher id ahead, then
        // 2023.
        QCOMPARE(ids(f.transactionController()->transactions()), (QList<qint64>{2, 4, 3, 1}));

        f.transactionController()->getTransactionsByClient(1);
        // Transaction 2 is missing because project 20 belongs to the other client; the rest keep
        // the order of the full list.
        QCOMPARE(ids(f.transactionController()->clientTransactions()), (QList<qint64>{4, 3, 1}));
        f.transactionController()->getTransactionsByClient(99); // no projects
        QVERIFY(f.transactionController()->clientTransactions().empty());
        Project p11;
        // Only the id is filled in, which is all the selection by project needs.
        p11.id = 11;
        QCOMPARE(ids(f.transactionController()->getTransactionsByProject(p11)), (QList<qint64>{4, 3}));

        // A creation dated the same day goes before the day's earlier entries.
        f.peer->expect("POST", "/transactions")
            .respond(200, json::envelope(json::transaction(9, QStringLiteral("mid newest"), QStringLiteral("1"),
                                                           QStringLiteral("income"), QStringLiteral("Paid"),
                                                           QStringLiteral("2024-02-01"), 11)));
        auto created = std::make_shared<TransactionObject>();
        // Midnight of the day that entries 3 and 4 share, so only the id can decide: 9 goes before
        // 4 and 3, but stays behind the June entry.
        created->date = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
        created->projectId = 11;
        created->currency = Currency::fromMysqlDatabase(json::currency(1, QStringLiteral("USD"), QStringLiteral("$")));
        created->price = 1.0;
        created->type = IncomeType::income;
        created->status = TransactionStatus::paid;
        await(f.transactionController()->createTransaction(created));
        QCOMPARE(ids(f.transactionController()->transactions()), (QList<qint64>{2, 9, 4, 3, 1}));
    }

    // Durations are given in seconds and shown as whole minutes with at least two digits.
    void logTotalsInWholeMinutes()
    {
        f.startCore();
        f.enterExampleMode();
        Project sample;
        sample.id = 121212;
        Project none;
        none.id = 5;
        // Both sample projects account for 127 minutes, as the total over all logs is 254.
        QCOMPARE(f.logController()->getTotalMin(sample), QStringLiteral("127"));
        QCOMPARE(f.logController()->getTotalMin(none), QStringLiteral("00"));
        QCOMPARE(f.logController()->getTotalMinofAllLogs(), QStringLiteral("254"));
        QCOMPARE(LogController::getFormattedDuration(std::chrono::seconds(300)), QStringLiteral("05"));
        // Seconds that do not fill a minute are dropped, not rounded up.
        QCOMPARE(LogController::getFormattedDuration(std::chrono::seconds(59)), QStringLiteral("00"));

        // Logs dated earlier than the period are left out.
        f.logController()->logs()[0]->date = QDateTime::currentDateTime().addDays(-8);
        // The log moved eight days back falls outside the seven-day period and takes its 30
        // minutes along: 127 becomes 97.
        QCOMPARE(f.logController()->getTotalMin(sample, std::chrono::days(7)), QStringLiteral("97"));
    }

    void voteShowsTheReturnedCountAndFlipsTheMark()
    {
        // Sorted by votes, highest first: counts of 3, 4 and 1 give ids 2, 1, 3.
        f.peer->expect("GET", "/feature-suggestion/list/")
            .respond(200, json::envelope(QJsonArray{json::suggestion(1, QStringLiteral("dark"), 3, false),
                                                    json::suggestion(2, QStringLiteral("sync"), 4, false),
                                                    json::suggestion(3, QStringLiteral("csv"), 1, true)}));
        // Two answers for the same path are used in the order they were scripted: 5 for the first
        // vote, 3 for the second.
        f.peer->expect("POST", "/feature-suggestion/vote")
            .respond(200, QJsonObject{{QStringLiteral("feature_vote_count"), 5}});
        f.peer->expect("POST", "/feature-suggestion/vote")
            .respond(200, QJsonObject{{QStringLiteral("feature_vote_count"), 3}});
        f.startCore();
        f.signIn();
        FeatureSuggestionBinding().dependencies();
        auto *suggestions = Get::find<FeatureSuggestionController>();
        // Creating the controller starts the load, so it is busy before any event has been
        // handled.
        QVERIFY(suggestions->isLoading());
        QTRY_VERIFY(!suggestions->isLoading());
        QCOMPARE(ids(suggestions->suggestions()), (QList<qint64>{2, 1, 3}));

        QSignalSpy loading(suggestions, &FeatureSuggestionController::isLoadingChanged);
        await(suggestions->voteSuggestion(1));
        // Two changes: to busy when the vote is sent, and back when it is answered.
        QCOMPARE(loading.size(), 2); // busy while the service answers
        QCOMPARE(f.requests("POST", "/feature-suggestion/vote").first().jsonBody(),
                 (QJsonObject{{QStringLiteral("feature_suggestion_id"), 1}}));
        // With 5 votes the suggestion overtakes id 2, which has 4. The number is the one the
        // service returned, not the old 3 plus one.
        QCOMPARE(suggestions->suggestions().front()->id, 1);
        QCOMPARE(suggestions->suggestions().front()->count, 5);
        QVERIFY(suggestions->suggestions().front()->isVoted);

        await(suggestions->voteSuggestion(1));
        // Searched by id, as the entry's position may have changed again: its count of 3 is below
        // the 4 of id 2.
        RecordPtr<FeatureSuggestion> first;
        for (const auto &s : suggestions->suggestions())
            if (s->id == 1)
                first = s;
        QCOMPARE(first->count, 3);
        QVERIFY(!first->isVoted);

        // An id that is not listed sends nothing.
        await(suggestions->voteSuggestion(42));
        // The total is still the two votes sent for id 1.
        QCOMPARE(f.requests("POST", "/feature-suggestion/vote").size(), 2);

        // A vote the service did not take is not a count of zero: the entry
        // keeps its count and its mark, and the user reads why.
        f.peer->expect("POST", "/feature-suggestion/vote")
            .respond(503, QJsonObject{{QStringLiteral("message"), QStringLiteral("Try again later")}});
        await(suggestions->voteSuggestion(1));
        QCOMPARE(first->count, 3);
        QVERIFY(!first->isVoted);
        // The dialog shows the message from the service's answer, not a general text.
        QCOMPARE(f.presenter->dialogs.back()->contentText, QStringLiteral("Try again later"));
    }

    // The service can refuse with status 200 and a false result, so the status alone does not
    // decide success. Without a message in the answer, the dialog falls back to the translated
    // general text.
    void refusedSuggestionShowsAnErrorAndDoesNotReload()
    {
        f.peer->expect("POST", "/feature-suggestion/create").respond(200, QJsonObject{{QStringLiteral("result"), false}});
        f.startCore();
        f.signIn();
        FeatureSuggestionBinding().dependencies();
        auto *suggestions = Get::find<FeatureSuggestionController>();
        QTRY_VERIFY(!suggestions->isLoading());
        await(suggestions->suggestFeature(QStringLiteral("Dark mode"), QStringLiteral("A darker look at night")));
        const auto body = f.requests("POST", "/feature-suggestion/create").first().jsonBody();
        QCOMPARE(body.value(QStringLiteral("title")).toString(), QStringLiteral("Dark mode"));
        QCOMPARE(body.value(QStringLiteral("description")).toString(), QStringLiteral("A darker look at night"));
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        QCOMPARE(f.presenter->dialogs[0]->title, allTranslations().text(QStringLiteral("error")));
        QCOMPARE(f.presenter->dialogs[0]->contentText, allTranslations().text(QStringLiteral("somethingWrong")));
        QVERIFY(f.idle());
        // The single request is the load from when the controller was created; an accepted
        // suggestion would be the reason for another.
        QCOMPARE(f.requests("GET", "/feature-suggestion/list/").size(), 1);
    }

    // The list model announces every change precisely; the tester checks
    // the model's contract after each signal.
    void listModelKeepsItsContract()
    {
        // Each role is a name paired with a function that reads its value from the record; get
        // returns the values under those names.
        RecordListModel<Client> model({{"name", [](const Client &c) { return optionalToVariant(c.name); }}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RecordList<Client> items;
        for (int i = 0; i < 40; ++i) {
            auto c = std::make_shared<Client>();
            c->id = i;
            // Names count down while ids count up, so sorting by name has to reverse the list: id
            // 0 is "39" and id 39 is "0".
            c->name = QString::number(39 - i);
            items.push_back(c);
        }
        model.reset(items);
        // Its entry survives both removals, so the model has to carry this index along to new rows
        // while the tester watches.
        QPersistentModelIndex kept(model.index(5)); // id 5, name "34"
        // Scattered removals: every third entry (many runs, rebuilt).
        model.removeIf([](const RecordPtr<Client> &c) { return *c->id % 3 == 0 && *c->id != 39; });
        // From 0 to 39 there are 14 multiples of three; 39 is spared, so 13 go and 27 remain.
        QCOMPARE(model.size(), std::size_t(27));
        // One contiguous run.
        model.removeIf([](const RecordPtr<Client> &c) { return *c->id == 1 || *c->id == 2; });
        // With id 0 gone, ids 1 and 2 are the first two rows, which makes this one block at the
        // top.
        QCOMPARE(model.size(), std::size_t(25));
        // Now points at id 4, the lowest left. Its name "35" is the highest number, so the sort
        // has to move it from the first row to the last.
        QPersistentModelIndex tracked(model.index(0));
        const auto trackedId = model.items()[0]->id;
        // Compared as numbers; as text, "10" would come before "2".
        model.sortByKey([](const RecordPtr<Client> &c) { return c->name->toInt(); });
        QCOMPARE(model.items().front()->id, 39);
        QVERIFY(tracked.isValid());
        // A persistent index must follow its record through the sort, so the row it now reports
        // has to hold the same id as before.
        QCOMPARE(model.items()[static_cast<std::size_t>(tracked.row())]->id, trackedId);
        QCOMPARE(model.get(0).value(QStringLiteral("name")).toString(), QStringLiteral("0"));
        Q_UNUSED(kept);
    }
};

// Runs the tests with a core application only, without a display. The include after it brings in
// the generated meta-object code that Gate and the test class need, as both are declared in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestDataControllers)
#include "tst_data_controllers.moc"

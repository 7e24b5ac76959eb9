/*
 * Drives the track timer through a fixture whose clock moves only when told to and whose peer
 * answers requests with prepared replies. Each test first opens the tracker, then starts the
 * timer, advances the clock and compares both the controller's state and the requests that went
 * out. A log is created once 61 seconds are counted, updated after 61 more, and written a last
 * time on finishing. Replies for the log requests have to be registered before the clock reaches
 * the second that sends them.
 */
#include "controller_fixture.h"
#include "controllers/log_page_controller.h"
#include "data_controllers/record_ids.h"

#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// Builds the service's answer for a log of project 7. The title equals the note typed in
// openTracker(), so storing the answer leaves the log's title as it was sent.
QJsonObject storedLog(qint64 id, qint64 second)
{
    return json::envelope(json::log(id, 7, second, QStringLiteral("2024-01-15"), QStringLiteral("Landing page")));
}
} // namespace

// Qt Test runs init() and cleanup() around every test function, while this object and its fixture
// live for the whole run, so state has to be reset there.
class TestTracker : public QObject
{
    Q_OBJECT
    ControllerFixture f;
    // Looked up again by openTracker() in each test and never deleted here; cleanup() clears it
    // before the fixture is torn down, so it can't dangle into the next test.
    LogPageController *tracker = nullptr;

    // Signed in with one project (id 7), on the dashboard, the project
    // picked and a note typed.
    void openTracker()
    {
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(7, QStringLiteral("Site"), 1)}));
        f.startCore();
        f.signIn();
        f.settle(); // the lists have loaded
        // Project 7 has to be in the controller's list before it is picked as the target below.
        QTRY_VERIFY(f.projectController()->findProject(7));
        Router::instance().start(QStringLiteral("/dashboard"));
        tracker = Get::find<LogPageController>();
        QVERIFY(tracker);
        tracker->setTargetProject(7);
        tracker->titleController()->setText(QStringLiteral("Landing page"));
    }

    // The index counts from 0 among the requests with this method and path, in the order they were
    // sent: index 1 of the PUTs is the second update.
    [[nodiscard]] QJsonObject bodyOf(const QByteArray &method, const QByteArray &path, int index = 0) const
    {
        return f.requests(method, path).value(index).jsonBody();
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup()
    {
        tracker = nullptr;
        f.tearDown();
    }

    // Timeline: POST at 61, PUT at 122 (61 + 61), then a last PUT at 130 from finishing, which
    // doesn't wait for another 61 seconds.
    void createsAt61AndUpdatesEvery61CountedSeconds()
    {
        openTracker();
        f.peer->expect("POST", "/logs").respond(201, storedLog(501, 61));
        f.peer->expect("PUT", "/logs/501").respond(200, storedLog(501, 122)).times(-1);
        tracker->startTimer();

        f.clock.advance(60);
        QCOMPARE(tracker->elapsedSeconds(), 60);
        QCOMPARE(tracker->seconds(), QStringLiteral("01:00"));
        f.clock.advance(1);
        QVERIFY(f.waitForRequest("POST", "/logs"));
        const QJsonObject created = bodyOf("POST", "/logs");
        // The log has no id of its own yet, so the request carries the placeholder; the id from
        // the answer replaces it below.
        QCOMPARE(created.value(QStringLiteral("id")).toInteger(), kPlaceholderId);
        QCOMPARE(created.value(QStringLiteral("second")).toInteger(), 61);
        QCOMPARE(created.value(QStringLiteral("project_id")).toInteger(), 7);
        QCOMPARE(created.value(QStringLiteral("date")).toString(), QStringLiteral("2024-1-15"));
        // The answer arrives asynchronously, so this has to wait. The later update needs the real
        // id for its path.
        QTRY_COMPARE(tracker->logObject()->id, 501);

        // A note typed after the creation is not stored.
        tracker->titleController()->setText(QStringLiteral("Something else"));
        f.clock.advance(60); // 121: 60 past the last sync
        // Waiting for idle comes first: without it, an empty list could just mean that a request
        // was still on its way.
        QVERIFY(f.idle());
        QVERIFY(f.requests("PUT", "/logs/501").isEmpty());
        f.clock.advance(1); // 122
        QVERIFY(f.waitForRequest("PUT", "/logs/501"));
        QCOMPARE(bodyOf("PUT", "/logs/501").value(QStringLiteral("second")).toInteger(), 122);
        // The update sends the title the log was created with, not the text now in the field.
        QCOMPARE(bodyOf("PUT", "/logs/501").value(QStringLiteral("title")).toString(), QStringLiteral("Landing page"));

        // A late tick counts the seconds it missed.
        f.clock.advance(8, 700); // 130.7 s
        // 122 + 8.7 gives 130.7; only whole seconds count.
        QCOMPARE(tracker->elapsedSeconds(), 130);
        await(tracker->finishTimerTask());
        // Only 8 seconds have passed since the update at 122, so the second PUT comes from
        // finishing.
        QCOMPARE(f.requests("PUT", "/logs/501").size(), 2);
        QCOMPARE(bodyOf("PUT", "/logs/501", 1).value(QStringLiteral("second")).toInteger(), 130);
        QCOMPARE(f.requests("POST", "/logs").size(), 1);
        QCOMPARE(f.logController()->logs().size(), std::size_t(1));
        QVERIFY(!tracker->logStartTracking());
        QCOMPARE(f.clock.running(), 0);
    }

    // One button both pauses and continues. Time spent paused must not be counted, and a pause by
    // itself sends nothing when less than 61 seconds have passed since the last sync.
    void pauseAndContinueCountFromTheSavedSeconds()
    {
        openTracker();
        f.peer->expect("POST", "/logs").respond(201, storedLog(501, 61));
        f.peer->expect("PUT", "/logs/501").respond(200, storedLog(501, 100));
        tracker->startTimer();
        tracker->startTimer(); // a second start makes no second timer
        QCOMPARE(f.clock.started, 1);
        QCOMPARE(f.clock.running(), 1);

        f.clock.advance(45);
        tracker->startfinishTimer(); // pause
        // The two flags differ here: counting has stopped, but the track is still open.
        QVERIFY(!tracker->startTracking());
        QVERIFY(tracker->logStartTracking());
        QCOMPARE(tracker->savedSeconds(), 45);
        QCOMPARE(f.clock.running(), 0);
        // 300 seconds pass without a timer. One more counted second must then give 46, not 346.
        f.clock.wait(300);
        tracker->startfinishTimer(); // continue
        f.clock.advance(1);
        QCOMPARE(tracker->elapsedSeconds(), 46);

        // Created at 61 and paused at 100: no sync at the pause (39 seconds
        // since the last one); finishing writes 100.
        f.clock.advance(15);
        // 46 + 15 reaches 61, so the pause has not shifted the point of creation.
        QVERIFY(f.waitForRequest("POST", "/logs"));
        QTRY_COMPARE(tracker->logObject()->id, 501);
        f.clock.advance(39);
        tracker->pauseTimer();
        QCOMPARE(tracker->elapsedSeconds(), 100);
        QVERIFY(f.idle());
        QVERIFY(f.requests("PUT", "/logs/501").isEmpty());
        await(tracker->finishTimerTask());
        QCOMPARE(bodyOf("PUT", "/logs/501").value(QStringLiteral("second")).toInteger(), 100);
    }

    // At 30 seconds the creation at 61 was never reached, so finishing itself has to send the
    // POST, and no PUT follows.
    void shortTrackFinishesIntoOneLog()
    {
        openTracker();
        f.peer->expect("POST", "/logs").respond(201, storedLog(600, 30));
        // Puts a second page on the stack, so that the route check at the end shows that finishing
        // returns to the dashboard alone.
        Router::instance().push(QStringLiteral("/create_log"));
        tracker->startTimer();
        f.clock.advance(30);
        await(tracker->finishTimerTask());

        QCOMPARE(f.requests("POST", "/logs").size(), 1);
        const QJsonObject body = bodyOf("POST", "/logs");
        QCOMPARE(body.value(QStringLiteral("second")).toInteger(), 30);
        QCOMPARE(body.value(QStringLiteral("project_id")).toInteger(), 7);
        QCOMPARE(body.value(QStringLiteral("title")).toString(), QStringLiteral("Landing page"));
        QCOMPARE(f.logController()->logs().size(), std::size_t(1));
        QCOMPARE(f.logController()->logs().front()->id, 600);

        // The tracker is cleared, the dashboard alone, the notice shown.
        QVERIFY(!tracker->logStartTracking());
        QVERIFY(!tracker->startTracking());
        QCOMPARE(tracker->elapsedSeconds(), 0);
        QVERIFY(!tracker->project());
        QVERIFY(!tracker->targetProjectId());
        QVERIFY(tracker->titleController()->text().isEmpty());
        QCOMPARE(Router::instance().routes(), QStringList{QStringLiteral("/dashboard")});
        QCOMPARE(f.presenter->snackbars.size(), 1);
        // A recorded snackbar is title and body joined by a bar; only the start is compared.
        QVERIFY(f.presenter->snackbars[0].startsWith(allTranslations().text(QStringLiteral("trackCompletedTitle")) +
                                                     QStringLiteral("|") +
                                                     allTranslations().text(QStringLiteral("trackCompletedBody"))));
    }

    // Finishing right after the tick that started the first creation: the
    // finish waits for the stored log and updates it, instead of updating
    // under the placeholder id or storing a second log.
    void finishWhileTheFirstCreationIsUnderWay()
    {
        openTracker();
        f.peer->expect("POST", "/logs").respond(201, storedLog(501, 61));
        f.peer->expect("PUT", "/logs/501").respond(200, storedLog(501, 61));
        tracker->startTimer();
        f.clock.advance(61); // the creation starts and awaits the service
        // The answer has not been handled yet, which is the state this test needs. Waiting for id
        // 501 here would remove the overlap being tested.
        QCOMPARE(tracker->logObject()->id, kPlaceholderId);
        await(tracker->finishTimerTask());

        QCOMPARE(f.requests("POST", "/logs").size(), 1);
        QVERIFY(f.requests("PUT", QByteArray("/logs/") + QByteArray::number(kPlaceholderId)).isEmpty());
        QCOMPARE(f.requests("PUT", "/logs/501").size(), 1);
        QCOMPARE(f.logController()->logs().size(), std::size_t(1));
        QCOMPARE(f.logController()->logs().front()->id, 501);
        QVERIFY(!tracker->logStartTracking());
        QVERIFY(f.presenter->dialogs.empty());
        QVERIFY(f.idle());
        // Checked only once everything is idle, so a late answer can't have put the log back into
        // the cleared tracker.
        QVERIFY(!tracker->logObject());
    }

    // The back arrows of the list screens replace the whole stack with a new
    // "/dashboard": the open track is still there and keeps counting.
    void trackSurvivesTheStackBeingReplaced()
    {
        openTracker();
        f.peer->expect("POST", "/logs").respond(201, storedLog(501, 61));
        f.peer->expect("PUT", "/logs/501").respond(200, storedLog(501, 80));
        tracker->startTimer();
        f.clock.advance(61);
        QTRY_COMPARE(tracker->logObject()->id, 501);
        Router::instance().push(QStringLiteral("/project_list"));
        f.clock.advance(9); // 70
        Router::instance().replaceAll(QStringLiteral("/dashboard"));

        // Looked up again instead of using the old pointer, because the new dashboard must find
        // the open track whichever instance it gets.
        auto *onNewDashboard = Get::find<LogPageController>();
        QVERIFY(onNewDashboard);
        QVERIFY(onNewDashboard->logStartTracking());
        QVERIFY(onNewDashboard->startTracking());
        QCOMPARE(onNewDashboard->targetProjectId(), 7);
        QCOMPARE(onNewDashboard->elapsedSeconds(), 70);
        f.clock.advance(10);
        QCOMPARE(onNewDashboard->elapsedSeconds(), 80);
        // One running timer: replacing the stack neither stopped the count nor added a second
        // timer that would count twice.
        QCOMPARE(f.clock.running(), 1);
        await(onNewDashboard->finishTimerTask());
        // 61 + 9 + 10 = 80. Only 19 seconds follow the creation, so this PUT comes from finishing.
        QCOMPARE(bodyOf("PUT", "/logs/501").value(QStringLiteral("second")).toInteger(), 80);
        QCOMPARE(f.requests("POST", "/logs").size(), 1);
    }

    // The two POST replies are used in order: the first finish gets the 500, the second the 201.
    void failedCreationKeepsTheTrackOpenAndRetries()
    {
        openTracker();
        f.peer->expect("POST", "/logs").respond(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("down")}});
        f.peer->expect("POST", "/logs").respond(201, storedLog(502, 31));
        tracker->startTimer();
        f.clock.advance(30);
        await(tracker->finishTimerTask());
        // Nothing was stored: the track stays open to be finished again.
        QVERIFY(tracker->logStartTracking());
        QCOMPARE(tracker->elapsedSeconds(), 30);
        // With no log object left behind, the next finish creates a log again instead of updating
        // one that was never stored.
        QVERIFY(!tracker->logObject());
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        f.clock.advance(1);
        await(tracker->finishTimerTask());
        QCOMPARE(f.requests("POST", "/logs").size(), 2);
        QVERIFY(!tracker->logStartTracking());
        QCOMPARE(f.logController()->logs().size(), std::size_t(1));
    }

    // Dropping the user ends the track within the call, so the checks need no wait. The 20 counted
    // seconds are discarded, and idle is awaited before checking that nothing was written.
    void signingOutEndsAnOpenTrackUnsaved()
    {
        openTracker();
        tracker->startTimer();
        f.clock.advance(20);
        f.auth()->setUser(nullptr);
        QVERIFY(!tracker->logStartTracking());
        QCOMPARE(f.clock.running(), 0);
        QVERIFY(f.idle());
        QVERIFY(f.writes().isEmpty());
    }
};

// No window is used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestTracker)
#include "tst_tracker.moc"

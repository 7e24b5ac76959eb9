// The journal of the open track and the offer of an interrupted one: what is
// written while a track runs, what each answer of the offer does, and whose
// journal is offered.
#include "controller_fixture.h"
#include "controllers/log_page_controller.h"
#include "tracker/track_journal.h"
#include "tracker/track_recovery.h"
#include "data_controllers/record_ids.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
QJsonObject storedLog(qint64 id, qint64 second)
{
    return json::envelope(json::log(id, 7, second, QStringLiteral("2024-01-15"), QStringLiteral("Landing page")));
}
} // namespace

class TestTrackRecovery : public QObject
{
    Q_OBJECT
    ControllerFixture f;
    std::unique_ptr<QTemporaryDir> dir;
    TrackRecoveryController *recovery = nullptr;
    LogPageController *tracker = nullptr;

    // The data controllers and the journal keeper, then a signed-in user
    // (id 7) with one project (id 7).
    void start(bool signIn = true)
    {
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(7, QStringLiteral("Site"), 1)}))
            .times(-1);
        f.startCore();
        // As the start-up binding does: the tracker, then its keeper.
        LogPageBinding().dependencies();
        (void)Get::find<LogPageController>();
        recovery = Get::put(std::make_unique<TrackRecoveryController>(std::make_unique<TrackJournal>(dir->path())),
                            /*permanent=*/true);
        tracker = Get::find<LogPageController>();
        QVERIFY(tracker);
        if (signIn) {
            f.signIn();
            f.settle();
            QTRY_VERIFY(f.projectController()->findProject(7));
        }
    }

    [[nodiscard]] TrackJournal journal() const { return TrackJournal(dir->path()); }

    [[nodiscard]] TrackSnapshot interrupted(std::optional<qint64> logId) const
    {
        TrackSnapshot s;
        s.userId = 7;
        s.projectId = 7;
        s.note = QStringLiteral("Landing page");
        s.countedSeconds = 150;
        s.startedAt = f.clock.current.addSecs(-3600);
        s.logId = logId;
        s.storedSeconds = logId ? 61 : 0;
        s.writtenAt = f.clock.current.addSecs(-3000);
        return s;
    }

    [[nodiscard]] std::shared_ptr<CommonDialogRequest> offer() const
    {
        for (const auto &d : f.presenter->dialogs) {
            if (d->contentComponent == QLatin1String("ExtraChoiceContent"))
                return d;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        f.setUp();
    }
    void cleanup()
    {
        recovery = nullptr;
        tracker = nullptr;
        f.tearDown();
        dir.reset();
    }

    void snapshotsAreWholeAndAtomic()
    {
        TrackJournal j(dir->path());
        TrackSnapshot s = interrupted(501);
        s.pausedAt = f.clock.current;
        QVERIFY(j.write(s));
        QCOMPARE(j.read(7), s);
        // No temporary file is left next to the journal.
        QCOMPARE(QDir(dir->path() + QStringLiteral("/")).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Another account's name finds nothing; a torn or foreign file is ignored.
        QVERIFY(!j.read(8));
        QFile torn(j.fileFor(9));
        QVERIFY(torn.open(QIODevice::WriteOnly));
        torn.write("{\"format\":1,\"user_id\":9,\"proj");
        torn.close();
        QVERIFY(!j.read(9));
        QVERIFY(QFile::copy(j.fileFor(7), j.fileFor(8)));
        QVERIFY(!j.read(8)); // the file says it is user 7's
        j.remove(7);
        QVERIFY(!j.read(7));
        // Without a data folder there is no journal at all.
        TrackJournal none{QString()};
        QVERIFY(!none.write(s));
        QVERIFY(!none.read(7));
    }

    // While a track runs the journal is at most 5 counted seconds behind, is
    // written at most every 5 seconds, at once at a pause and a continue,
    // holds the stored log's id once known, and is gone after the finish.
    void journalFollowsTheTrack()
    {
        start();
        f.peer->expect("POST", "/logs").respond(201, storedLog(501, 61));
        f.peer->expect("PUT", "/logs/501").respond(200, storedLog(501, 90)).times(-1);
        QSignalSpy written(recovery, &TrackRecoveryController::written);
        tracker->setTargetProject(7);
        tracker->titleController()->setText(QStringLiteral("Landing page"));
        tracker->startTimer();
        QVERIFY(journal().read(7));
        written.clear();
        for (int second = 1; second <= 60; ++second) {
            f.clock.advance(1);
            const auto s = journal().read(7);
            QVERIFY(s);
            QVERIFY2(tracker->elapsedSeconds() - s->countedSeconds < TrackRecoveryController::kWriteEverySeconds,
                     qPrintable(QString::number(second)));
            QVERIFY(s->running());
            QCOMPARE(s->note, QStringLiteral("Landing page"));
            QCOMPARE(s->projectId, 7);
        }
        QVERIFY(written.size() <= 12);

        f.clock.advance(1); // 61: the log is created
        QTRY_COMPARE(journal().read(7)->logId, std::optional<qint64>(501));
        QCOMPARE(journal().read(7)->storedSeconds, 61);

        f.clock.advance(1, 400);
        tracker->pauseTimer();
        const auto paused = journal().read(7);
        QVERIFY(paused && !paused->running());
        QCOMPARE(paused->countedSeconds, tracker->savedSeconds());
        f.clock.wait(100);
        tracker->startTimer();
        QVERIFY(journal().read(7)->running());

        await(tracker->finishTimerTask());
        QVERIFY(!tracker->logStartTracking());
        QVERIFY(!journal().read(7));
    }

    void theOfferDoesWhatItSays_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("logStored");
        for (const QString choice : {QStringLiteral("continue"), QStringLiteral("save"), QStringLiteral("discard")}) {
            QTest::newRow(qPrintable(choice + QStringLiteral(", no log yet"))) << choice << false;
            QTest::newRow(qPrintable(choice + QStringLiteral(", log stored"))) << choice << true;
        }
    }

    void theOfferDoesWhatItSays()
    {
        QFETCH(QString, choice);
        QFETCH(bool, logStored);
        QVERIFY(journal().write(interrupted(logStored ? std::optional<qint64>(501) : std::nullopt)));
        f.peer->expect("POST", "/logs").respond(201, storedLog(502, 150));
        f.peer->expect("PUT", "/logs/501").respond(200, storedLog(501, 150));
        f.peer->expect("DELETE", "/logs/501").respond(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("ok")}});
        start();
        QTRY_VERIFY(offer());
        const auto dialog = offer();
        QCOMPARE(dialog->title, QStringLiteral("Interrupted track"));
        QCOMPARE(dialog->contentProperties.value(QStringLiteral("message")).toString(),
                 QStringLiteral("A track on Site with 02:30 counted was interrupted when Brivane last closed. "
                                "What would you like to do with it?"));
        QCOMPARE(dialog->confirmText, QStringLiteral("Continue it"));
        QCOMPARE(dialog->cancelButtonText, QStringLiteral("Discard it"));
        QVERIFY(!dialog->dismissable);
        QVERIFY(recovery->pending());

        if (choice == QLatin1String("continue")) {
            dialog->pressConfirm();
            QVERIFY(tracker->logStartTracking());
            QVERIFY(tracker->startTracking());
            QCOMPARE(tracker->elapsedSeconds(), 150);
            QCOMPARE(tracker->titleController()->text(), QStringLiteral("Landing page"));
            QCOMPARE(tracker->targetProjectId(), std::optional<qint64>(7));
            // The log catches up at once: updated if it was stored, else created.
            if (logStored) {
                QVERIFY(f.waitForRequest("PUT", "/logs/501"));
                QCOMPARE(f.requests("PUT", "/logs/501").first().jsonBody().value(QStringLiteral("second")).toInteger(), 150);
            } else {
                QVERIFY(f.waitForRequest("POST", "/logs"));
                QCOMPARE(f.requests("POST", "/logs").first().jsonBody().value(QStringLiteral("second")).toInteger(), 150);
            }
            f.clock.advance(3);
            QCOMPARE(tracker->elapsedSeconds(), 153);
            QTRY_VERIFY(journal().read(7) && journal().read(7)->countedSeconds >= 150);
            QVERIFY(f.idle());
            QCOMPARE(f.requests("POST", "/logs").size(), logStored ? 0 : 1);
        } else if (choice == QLatin1String("save")) {
            recovery->chooseExtra();
            if (logStored)
                QVERIFY(f.waitForRequest("PUT", "/logs/501"));
            else
                QVERIFY(f.waitForRequest("POST", "/logs"));
            QVERIFY(f.idle());
            const auto w = f.writes();
            QCOMPARE(w.size(), 1);
            QCOMPARE(w.first().jsonBody().value(QStringLiteral("second")).toInteger(), 150);
            QCOMPARE(w.first().jsonBody().value(QStringLiteral("title")).toString(), QStringLiteral("Landing page"));
            QTRY_VERIFY(!journal().read(7));
            QVERIFY(!tracker->logStartTracking());
            QVERIFY(f.presenter->snackbars.last().startsWith(QStringLiteral("Work Logged|")));
        } else {
            dialog->pressCancel();
            if (logStored)
                QVERIFY(f.waitForRequest("DELETE", "/logs/501"));
            QVERIFY(f.idle());
            QCOMPARE(f.writes().size(), logStored ? 1 : 0);
            QVERIFY(!journal().read(7));
            QVERIFY(!tracker->logStartTracking());
        }
        QVERIFY(!recovery->pending());
        QVERIFY(f.presenter->closed >= 1);
    }

    // A journal is offered to its own account only, never in example mode,
    // and an example-mode track writes none.
    void onlyTheOwnAccountIsOffered()
    {
        TrackSnapshot other = interrupted(std::nullopt);
        other.userId = 8;
        QVERIFY(journal().write(other));
        start();
        QVERIFY(f.idle());
        QVERIFY(!offer());
        QVERIFY(!recovery->pending());
        QVERIFY(journal().read(8)); // still there for its owner
    }

    void exampleModeHasNoJournal()
    {
        QVERIFY(journal().write(interrupted(std::nullopt)));
        start(/*signIn=*/false);
        f.enterExampleMode();
        QTRY_VERIFY(f.projectController()->findProject(121212));
        QVERIFY(!offer());
        tracker->setTargetProject(121212);
        tracker->startTimer();
        f.clock.advance(10);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), 1); // only user 7's old one
        tracker->pauseTimer();
        QCOMPARE(journal().read(7)->countedSeconds, 150);
    }

    // Closing the program with a running track keeps its journal, up to the
    // last second counted; the next start offers it back.
    void closingKeepsTheJournal()
    {
        start();
        tracker->setTargetProject(7);
        tracker->startTimer();
        f.clock.advance(33);
        f.clock.advance(1);
        ControllerRegistry::instance().reset();
        tracker = nullptr;
        const auto s = journal().read(7);
        QVERIFY(s);
        QCOMPARE(s->countedSeconds, 34);
    }
};

QTEST_MAIN(TestTrackRecovery)
#include "tst_track_recovery.moc"

// A track survives the program being killed: the test runs the tracker in a
// child process on the real clock, kills it with SIGKILL while the track
// runs, starts it again and expects the track offered back within 5 seconds
// of what was counted.
#include "controller_fixture.h"
#include "controllers/log_page_controller.h"
#include "tracker/track_journal.h"
#include "tracker/track_recovery.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/types.h>

using namespace brivane;
using namespace brivane::testing;

namespace {
QString g_journalDir;

// The program in the child: signed in with one project and the journal in
// the folder the test gave it.
struct ChildProgram {
    ControllerFixture f;
    TrackRecoveryController *recovery = nullptr;
    LogPageController *tracker = nullptr;

    void start()
    {
        f.setUp();
        TrackerClock::setInstance(nullptr); // the wall clock: this is a real run
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(7, QStringLiteral("Site"), 1)}))
            .times(-1);
        f.startCore();
        LogPageBinding().dependencies();
        tracker = Get::find<LogPageController>();
        recovery = Get::put(std::make_unique<TrackRecoveryController>(std::make_unique<TrackJournal>(g_journalDir)),
                            /*permanent=*/true);
        f.signIn();
        f.settle();
        QTRY_VERIFY(f.projectController()->findProject(7));
    }
};

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

// What the child process runs (one of the two functions per process).
class TrackCrashChild : public QObject
{
    Q_OBJECT
    ChildProgram program;

private Q_SLOTS:
    void track()
    {
        program.start();
        connect(program.recovery, &TrackRecoveryController::written, this,
                [](qint64 counted) { say("written " + QByteArray::number(counted)); });
        connect(program.tracker, &LogPageController::elapsedSecondsChanged, this,
                [](qint64 counted) { say("counted " + QByteArray::number(counted)); });
        program.tracker->setTargetProject(7);
        program.tracker->titleController()->setText(QStringLiteral("Landing page"));
        program.tracker->startTimer();
        QEventLoop().exec(); // until the test kills the process
    }

    void restore()
    {
        program.start();
        QTRY_VERIFY_WITH_TIMEOUT(program.recovery->pending(), 10000);
        QTRY_VERIFY(!program.f.presenter->dialogs.empty());
        say("offered " + QByteArray::number(program.recovery->pending()->countedSeconds));
        program.f.tearDown();
    }
};

class TestTrackCrash : public QObject
{
    Q_OBJECT

    static QStringList childArguments(const QString &what, const QString &dir)
    {
        return {QStringLiteral("--child"), dir, what};
    }

private Q_SLOTS:
    void aKilledTrackIsOfferedBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        QProcess running;
        running.setProcessChannelMode(QProcess::SeparateChannels);
        running.start(QCoreApplication::applicationFilePath(), childArguments(QStringLiteral("track"), dir.path()));
        QVERIFY(running.waitForStarted());
        qint64 counted = -1;
        int written = 0;
        auto readLines = [&] {
            while (running.canReadLine()) {
                const QList<QByteArray> words = running.readLine().trimmed().split(' ');
                if (words.value(0) == "counted")
                    counted = words.value(1).toLongLong();
                else if (words.value(0) == "written")
                    ++written;
            }
            // Past at least one periodic write of the journal.
            return counted >= 8 && written >= 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readLines(), 30000);
        ::kill(static_cast<pid_t>(running.processId()), SIGKILL);
        QVERIFY(running.waitForFinished());
        QCOMPARE(running.exitStatus(), QProcess::CrashExit);
        readLines(); // a last second may have been counted before the kill

        QProcess again;
        again.start(QCoreApplication::applicationFilePath(), childArguments(QStringLiteral("restore"), dir.path()));
        QVERIFY(again.waitForFinished(60000));
        QCOMPARE(again.exitCode(), 0);
        qint64 offered = -1;
        for (const QByteArray &line : again.readAllStandardOutput().split('\n')) {
            if (line.startsWith("offered "))
                offered = line.mid(8).toLongLong();
        }
        QVERIFY2(offered >= 0, again.readAllStandardError().constData());
        qInfo("killed after %lld counted seconds; %lld offered back", counted, offered);
        QVERIFY2(offered <= counted && counted - offered <= 5,
                 qPrintable(QStringLiteral("counted %1, offered %2").arg(counted).arg(offered)));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0) {
        g_journalDir = QString::fromLocal8Bit(argv[2]);
        TrackCrashChild child;
        char *args[] = {argv[0], argv[3], nullptr};
        return QTest::qExec(&child, 2, args);
    }
    TestTrackCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_track_crash.moc"

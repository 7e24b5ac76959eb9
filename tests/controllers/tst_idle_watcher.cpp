// Time away from the computer while the timer runs: noticed from the
// desktop's idle time, asked about on the user's return, and each answer
// does what it says. The desktop is a fake here; the real sources are
// exercised against a private X server and a private session bus.
#include "controller_fixture.h"
#include "tracker/idle_watcher.h"
#include "controllers/log_page_controller.h"
#include "platform/idle_source.h"
#include "fake_idle_services.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace brivane;
using namespace brivane::testing;

namespace {
// The desktop's idle time, moved by the test.
class FakeIdleSource final : public IdleSource
{
public:
    // Keeps a pointer to the test's own counter, not a copy, so a change to it shows at the next
    // question. The counter must outlive the source.
    explicit FakeIdleSource(qint64 *seconds)
        : m_seconds(seconds)
    {
    }
    // Never empty: this desktop can always answer. The test counts in seconds, the interface in
    // milliseconds, so 400 becomes 400000.
    std::optional<std::chrono::milliseconds> idleTime() override
    {
        ++asked;
        return std::chrono::milliseconds(*m_seconds * 1000);
    }
    QString name() const override { return QStringLiteral("fake"); }
    // Lets a test prove that the desktop was left alone, which the answers by themselves could not
    // show.
    int asked = 0;

private:
    qint64 *m_seconds;
};
} // namespace

// Most cases run on a simulated clock: start() signs in, puts an IdleWatcher over the fake source
// and starts the timer, then second() sets the idle time and moves the clock. Questions show up in
// the asked signal and in the presenter's list of dialogs. The pointers are filled by start(), so
// a test must call it before using them. The last two cases use neither, and instead ask the real
// D-Bus and X11 sources, each against a server process they start themselves.
class TestIdleWatcher : public QObject
{
    Q_OBJECT
    ControllerFixture f;
    LogPageController *tracker = nullptr;
    IdleWatcher *watcher = nullptr;
    // Borrowed: the watcher owns the source once start() has handed it over.
    FakeIdleSource *source = nullptr;
    qint64 idle = 0;

    void start(int minutes)
    {
        // The reply has to be in place before the sign-in; the wait further down then holds until
        // project 7 has arrived, as the timer is aimed at it.
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(7, QStringLiteral("Site"), 1)}));
        f.startCore();
        f.signIn();
        f.settle();
        QTRY_VERIFY(f.projectController()->findProject(7));
        LogPageBinding().dependencies();
        tracker = Get::find<LogPageController>();
        auto fake = std::make_unique<FakeIdleSource>(&idle);
        // Taken before the move below, which leaves the unique_ptr empty.
        source = fake.get();
        watcher = Get::put(std::make_unique<IdleWatcher>(std::move(fake)), /*permanent=*/true);
        watcher->setIdleMinutes(minutes);
        tracker->setTargetProject(7);
        tracker->startTimer();
    }

    // A second passes; the desktop's idle time grows unless the user is at
    // the keyboard.
    void second(bool present)
    {
        // Set before the clock moves, so that whatever runs on this tick already sees the new idle
        // time.
        idle = present ? 0 : idle + 1;
        f.clock.advance(1);
    }

private Q_SLOTS:
    void init()
    {
        idle = 0;
        f.setUp();
    }
    void cleanup()
    {
        // Cleared so that no row can use a pointer left from the one before.
        tracker = nullptr;
        watcher = nullptr;
        source = nullptr;
        f.tearDown();
    }

    void theAnswerDecidesTheAbsence_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<bool>("running");
        // 100 s worked, 400 s away, then the question: the counter stands at 500.
        QTest::newRow("keep") << QStringLiteral("keep") << qint64(500) << true;
        // 500 on the counter less the 400 away leaves the 100 worked.
        QTest::newRow("discard") << QStringLiteral("discard") << qint64(100) << true;
        QTest::newRow("discard and pause") << QStringLiteral("pause") << qint64(100) << false;
    }

    void theAnswerDecidesTheAbsence()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, counter);
        QFETCH(bool, running);
        start(5);
        QSignalSpy asked(watcher, &IdleWatcher::asked);
        for (int i = 0; i < 100; ++i)
            second(true);
        // One short of 400: the second in which the user returns, below, is the last of the
        // absence. So the counter reads 100 + 399 + 1 = 500, and 399 is already past the 300
        // seconds of a five-minute setting.
        for (int i = 0; i < 399; ++i)
            second(false);
        QVERIFY(watcher->away());
        QCOMPARE(asked.size(), 0); // not while the user is still away
        second(true);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(watcher->awaySeconds(), 400);
        QCOMPARE(tracker->elapsedSeconds(), 500);
        const auto dialog = f.presenter->dialogs.back();
        QCOMPARE(dialog->title, QStringLiteral("You were away"));
        // 400 seconds are 6 minutes and 40 seconds, hence 06:40.
        QCOMPARE(dialog->contentProperties.value(QStringLiteral("message")).toString(),
                 QStringLiteral("You were away for 06:40 while the timer was running. What should happen to that time?"));
        QCOMPARE(dialog->confirmText, QStringLiteral("Keep it"));
        QCOMPARE(dialog->cancelButtonText, QStringLiteral("Discard it"));
        QCOMPARE(dialog->contentProperties.value(QStringLiteral("choiceText")).toString(),
                 QStringLiteral("Discard it and pause"));

        // The user reads the question for a while before answering.
        for (int i = 0; i < 5; ++i)
            second(true);
        // An open question is not asked again while the user reads it.
        QCOMPARE(asked.size(), 1);
        // Keep and discard are the dialog's own two buttons; the third answer goes straight to the
        // watcher.
        if (answer == QLatin1String("keep"))
            dialog->pressConfirm();
        else if (answer == QLatin1String("discard"))
            dialog->pressCancel();
        else
            watcher->chooseExtra();
        QVERIFY(!watcher->asking());
        // The five seconds of reading follow the absence: keeping gives 505, while discarding
        // returns to 100 and drops them too.
        QCOMPARE(tracker->elapsedSeconds(), answer == QLatin1String("keep") ? counter + 5 : counter);
        QCOMPARE(tracker->startTracking(), running);
        if (running) {
            // A timer that still runs counts on from the corrected value, to 506 or 101.
            second(true);
            QCOMPARE(tracker->elapsedSeconds(), (answer == QLatin1String("keep") ? counter + 5 : counter) + 1);
        }
        // Holds after all three answers, so pausing stops the counting without ending the log.
        QVERIFY(tracker->logStartTracking());
        QCOMPARE(asked.size(), 1);
    }

    // Shorter than the idle time, turned off, or while paused: nobody asks.
    void nothingToAsk_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<qint64>("awaySeconds");
        QTest::addColumn<bool>("paused");
        // With the returning second this makes 291, still under the 300 that five minutes need.
        QTest::newRow("shorter") << 5 << qint64(290) << false;
        QTest::newRow("turned off") << 0 << qint64(900) << false;
        QTest::newRow("paused") << 5 << qint64(900) << true;
    }

    void nothingToAsk()
    {
        QFETCH(int, minutes);
        QFETCH(qint64, awaySeconds);
        QFETCH(bool, paused);
        start(minutes);
        QSignalSpy asked(watcher, &IdleWatcher::asked);
        // Paused before the time passes, so the whole absence falls outside the running timer.
        if (paused)
            tracker->pauseTimer();
        for (qint64 i = 0; i < awaySeconds; ++i) {
            idle += 1;
            f.clock.advance(1);
        }
        second(true);
        QCOMPARE(asked.size(), 0);
        QVERIFY(f.presenter->dialogs.empty());
        // With the check off or the timer paused there must be no look at all. Otherwise the looks
        // are spaced by kLookEverySeconds, and the extra one allows for the rounded-down division
        // and the final second.
        if (minutes == 0 || paused)
            QCOMPARE(source->asked, 0); // the desktop is not even asked
        else
            QVERIFY(source->asked <= int(awaySeconds / IdleWatcher::kLookEverySeconds) + 1);
    }

    void theSettingIsKept()
    {
        start(5);
        watcher->setIdleMinutes(12);
        // Read from the stored preferences and not from the watcher, to show that the value was
        // written.
        QCOMPARE(f.platform.preferences->load().value(IdleWatcher::kPreferenceKey).toInt(), 12);
        // A negative number becomes 0, the value that turns the question off.
        watcher->setIdleMinutes(-3);
        QCOMPARE(watcher->idleMinutes(), 0);
    }

    // The freedesktop service on a private session bus answers through the
    // real D-Bus source.
    void dbusSourceAsksTheScreenSaverService()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("no dbus-daemon here");
        QTemporaryDir dir;
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                      QStringLiteral("--address=unix:path=") + dir.path() + QStringLiteral("/bus")});
        QVERIFY(daemon.waitForStarted());
        // The daemon prints its address as a line on standard output, and nothing can connect
        // before that is known.
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine().trimmed());
        const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        {
            // The service gets a named connection of its own, apart from the session bus the
            // source uses.
            QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("screensaver"));
            QVERIFY(service.isConnected());
            ScreenSaverService saver;
            saver.idleMs = 42000;
            QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
            QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                           QDBusConnection::ExportAllSlots));
            // The source uses the session bus: this private one.
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
            // Qt keeps its session bus under this name. The address set above counts when that
            // connection is opened, so it has to be in place before the source asks.
            QDBusConnection::disconnectFromBus(QStringLiteral("qt_default_session_bus"));
            DBusIdleSource source;
            // The service answers from this thread's event loop: ask from another.
            std::optional<std::chrono::milliseconds> answer;
            QThread *asker = QThread::create([&] { answer = source.idleTime(); });
            asker->start();
            // The wait keeps this thread's event loop turning, which the service needs to reply; a
            // plain wait() on the thread would hold it up. The answer is read only once the thread
            // has finished.
            QTRY_VERIFY(asker->isFinished());
            delete asker;
            QVERIFY(answer);
            QCOMPARE(answer->count(), 42000);
            QDBusConnection::disconnectFromBus(QStringLiteral("screensaver"));
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
        daemon.terminate();
        QVERIFY(daemon.waitForFinished());
    }

    // The X11 screensaver extension of a private X server: the idle time
    // grows while nobody touches it.
    void x11SourceReadsTheServersIdleTime()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("no Xvfb here");
        QProcess server;
        // With -displayfd 1 the server picks a free display itself and writes its number to
        // standard output, so the test can't collide with a display in use.
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 15000);
        // The server writes the bare number; DISPLAY wants a colon before it, so 99 becomes ":99".
        const QByteArray display = ":" + server.readLine().trimmed();
        const QByteArray previous = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        {
            // The inner block ends the source before its server is stopped.
            X11IdleSource source;
            QVERIFY(source.available());
            const auto first = source.idleTime();
            QVERIFY(first);
            // Nothing sends input to this server, so a later reading must exceed the first.
            QTRY_VERIFY(source.idleTime() && *source.idleTime() > *first);
        }
        qputenv("DISPLAY", previous);
        server.terminate();
        QVERIFY(server.waitForFinished());
    }
};

QTEST_MAIN(TestIdleWatcher)
#include "tst_idle_watcher.moc"

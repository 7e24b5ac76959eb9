// Where the idle time comes from: the desktop's services on a private
// session bus (a dbus-daemon of the test's own, the services small QtDBus
// objects standing in for the desktop's), and which one the program picks
// when several names are on the bus but not all of them answer.
#include "platform/idle_source.h"
#include "platform/wayland_idle_source.h"
#include "fake_idle_services.h"
#ifdef BRIVANE_TEST_WAYLAND
#include "fake_wayland_compositor.h"

#include <wayland-client-core.h>
#endif

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using namespace brivane;
using namespace brivane::testing;

namespace {
// A session bus of the test's own, made the process's session bus for the
// whole run (Qt connects its session bus once per process).
class PrivateSessionBus
{
public:
    PrivateSessionBus()
        : m_previous(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                        QStringLiteral("--address=unix:path=") + m_dir.path() + QStringLiteral("/bus")});
        if (!m_daemon.waitForStarted() || !QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000))
            return;
        address = QString::fromUtf8(m_daemon.readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~PrivateSessionBus()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previous);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_previous;
};

// The desktop's services of one case, on a connection of their own to the
// private bus; gone from the bus when the case ends.
class DesktopServices
{
public:
    explicit DesktopServices(const QString &address)
        : m_name(QStringLiteral("desktop services %1").arg(++s_cases))
        , m_bus(QDBusConnection::connectToBus(address, m_name))
    {
    }
    ~DesktopServices()
    {
        for (const auto &[service, path] : std::as_const(m_offered)) {
            m_bus.unregisterObject(path);
            m_bus.unregisterService(service);
        }
        QDBusConnection::disconnectFromBus(m_name);
    }
    [[nodiscard]] bool up() const { return m_bus.isConnected(); }

    bool offer(const QString &service, const QString &path, QObject *object)
    {
        if (!m_bus.registerService(service) || !m_bus.registerObject(path, object, QDBusConnection::ExportAllSlots))
            return false;
        m_offered.append({service, path});
        return true;
    }

private:
    static inline int s_cases = 0;
    QString m_name;
    QDBusConnection m_bus;
    QList<QPair<QString, QString>> m_offered;
};

// The services answer from this thread's event loop; the program asks
// from another, as its blocking call would otherwise wait on itself.
template<typename Result>
Result askedFromAnotherThread(const std::function<Result()> &ask)
{
    Result result{};
    QThread *asker = QThread::create([&] { result = ask(); });
    asker->start();
    // The program's own call time-out ends the wait if a service is stuck.
    if (!QTest::qWaitFor([asker] { return asker->isFinished(); }, 10000))
        qWarning("the asking thread is still waiting");
    asker->wait();
    delete asker;
    return result;
}

// No X server and no Wayland compositor: only the bus can answer.
class WithoutDisplays
{
public:
    WithoutDisplays()
        : m_x11(qgetenv("DISPLAY"))
        , m_wayland(qgetenv("WAYLAND_DISPLAY"))
    {
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    ~WithoutDisplays()
    {
        restore("DISPLAY", m_x11);
        restore("WAYLAND_DISPLAY", m_wayland);
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray m_x11;
    QByteArray m_wayland;
};
} // namespace

class TestIdleSources : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrivateSessionBus> m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("no dbus-daemon here");
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(!m_bus->address.isEmpty());
    }
    void cleanupTestCase() { m_bus.reset(); }

    // GNOME's monitor answers in 64 bits: an idle time past what 32 bits
    // hold (about 50 days) must come through whole.
    void mutterSourceReadsTheMonitor_data()
    {
        QTest::addColumn<qulonglong>("idleMs");
        QTest::newRow("a minute") << qulonglong(60000);
        QTest::newRow("past 32 bits") << qulonglong(5000000000ULL);
    }
    void mutterSourceReadsTheMonitor()
    {
        QFETCH(qulonglong, idleMs);
        DesktopServices bus(m_bus->address);
        QVERIFY(bus.up());
        MutterIdleMonitor monitor;
        monitor.idleMs = idleMs;
        QVERIFY(bus.offer(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                          QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor));
        MutterIdleSource source;
        const auto answer = askedFromAnotherThread<std::optional<std::chrono::milliseconds>>(
            [&] { return source.idleTime(); });
        QVERIFY(answer);
        QCOMPARE(qulonglong(answer->count()), idleMs);
    }

    // Without the monitor on the bus, or with it at another object, the
    // source says nothing rather than a made-up zero.
    void mutterSourceSaysNothingWithoutTheMonitor()
    {
        DesktopServices bus(m_bus->address);
        QVERIFY(bus.up());
        MutterIdleSource source;
        QVERIFY(!askedFromAnotherThread<std::optional<std::chrono::milliseconds>>([&] { return source.idleTime(); }));
        MutterIdleMonitor misplaced;
        QVERIFY(bus.offer(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                          QStringLiteral("/org/gnome/Mutter/IdleMonitor/Other"), &misplaced));
        QVERIFY(!askedFromAnotherThread<std::optional<std::chrono::milliseconds>>([&] { return source.idleTime(); }));
    }

    // The order of the choice: a screensaver service that answers first;
    // GNOME's refusing one is passed over for Mutter's monitor; nothing
    // answering and no display leaves the program without idle detection.
    void createPicksTheFirstSourceThatAnswers_data()
    {
        QTest::addColumn<QString>("screenSaver"); // "answers", "refuses" or "absent"
        QTest::addColumn<bool>("mutter");
        QTest::addColumn<QString>("wayland"); // the compositor: "notifies", "seat only" or "" (none)
        QTest::addColumn<QString>("chosen"); // the source and what it answers; empty: none
        const QString saver = QStringLiteral("org.freedesktop.ScreenSaver 1000");
        const QString mutter = QStringLiteral("org.gnome.Mutter.IdleMonitor 2000");
        const QString wayland = QStringLiteral("Wayland ext-idle-notify-v1 0");
        QTest::newRow("KDE: the screensaver answers") << "answers" << false << "" << saver;
        QTest::newRow("both answer: the screensaver first") << "answers" << true << "" << saver;
        QTest::newRow("GNOME: the screensaver refuses, Mutter answers") << "refuses" << true << "" << mutter;
        QTest::newRow("only Mutter") << "absent" << true << "" << mutter;
        QTest::newRow("the screensaver refuses, nothing else") << "refuses" << false << "" << QString();
        QTest::newRow("nothing on the bus") << "absent" << false << "" << QString();
        QTest::newRow("GNOME Wayland: Mutter before the compositor") << "refuses" << true << "notifies" << mutter;
        QTest::newRow("sway: the compositor notifies") << "absent" << false << "notifies" << wayland;
        QTest::newRow("a compositor without notifications") << "absent" << false << "seat only" << QString();
    }
    void createPicksTheFirstSourceThatAnswers()
    {
        QFETCH(QString, screenSaver);
        QFETCH(bool, mutter);
        QFETCH(QString, wayland);
        QFETCH(QString, chosen);
        const WithoutDisplays noDisplays;
#ifdef BRIVANE_TEST_WAYLAND
        std::unique_ptr<FakeWaylandCompositor> compositor;
        if (!wayland.isEmpty()) {
            compositor = std::make_unique<FakeWaylandCompositor>(wayland == QLatin1String("notifies"));
            qputenv("WAYLAND_DISPLAY", compositor->socketName());
        }
#else
        if (!wayland.isEmpty())
            QSKIP("built without Wayland idle notifications");
#endif
        DesktopServices bus(m_bus->address);
        QVERIFY(bus.up());
        ScreenSaverService saver;
        saver.idleMs = 1000;
        saver.refuses = screenSaver == QLatin1String("refuses");
        if (screenSaver != QLatin1String("absent"))
            QVERIFY(bus.offer(QStringLiteral("org.freedesktop.ScreenSaver"),
                              QStringLiteral("/org/freedesktop/ScreenSaver"), &saver));
        MutterIdleMonitor monitor;
        monitor.idleMs = 2000;
        if (mutter)
            QVERIFY(bus.offer(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                              QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor));

        // The chosen source is asked again: the answer is that service's.
        const QString answer = askedFromAnotherThread<QString>([] {
            const auto source = IdleSource::create();
            const auto idle = source ? source->idleTime() : std::nullopt;
            return source ? source->name() + QStringLiteral(" ") + QString::number(idle ? idle->count() : -1)
                          : QString();
        });
        QCOMPARE(answer, chosen);
    }

#ifdef BRIVANE_TEST_WAYLAND
    // The compositor's notifications: asked for with the source's time-out
    // on the seat; 0 while the user is active, at least the time-out once
    // the seat idled and growing, 0 again once it resumed.
    void waylandSourceFollowsTheCompositor()
    {
        const WithoutDisplays noDisplays;
        FakeWaylandCompositor compositor(true);
        qputenv("WAYLAND_DISPLAY", compositor.socketName());
        const auto source = WaylandIdleSource::forThisSession();
        QVERIFY(source);
        QTRY_COMPARE(compositor.notificationsAsked.load(), 1);
        QCOMPARE(compositor.lastTimeoutMs.load(), WaylandIdleSource::kTimeoutMs);
        QCOMPARE(source->idleTime(), std::chrono::milliseconds(0));

        compositor.idled();
        QTRY_VERIFY(source->idleTime() && *source->idleTime() >= std::chrono::milliseconds(WaylandIdleSource::kTimeoutMs));
        const auto first = *source->idleTime();
        QTRY_VERIFY(*source->idleTime() > first);

        compositor.resumed();
        QTRY_COMPARE(source->idleTime(), std::chrono::milliseconds(0));
    }

    // On a connection someone else holds (Qt's, in the program): the source
    // reads its own events beside that reader and leaves the connection
    // open and working when it goes.
    void waylandSourceSharesAConnectionItDoesNotOwn()
    {
        FakeWaylandCompositor compositor(true);
        wl_display *shared = wl_display_connect(compositor.socketName().constData());
        QVERIFY(shared);
        {
            WaylandIdleSource source(shared, false);
            QVERIFY(source.available());
            compositor.idled();
            QTRY_VERIFY(source.idleTime() && *source.idleTime() >= std::chrono::milliseconds(1000));
            QVERIFY(wl_display_roundtrip(shared) >= 0); // the other reader's queue still works
        }
        QVERIFY(wl_display_roundtrip(shared) >= 0);
        QCOMPARE(wl_display_get_error(shared), 0);
        wl_display_disconnect(shared);
    }

    // No compositor answering, or one without the protocol: no source,
    // rather than one that reports 0 forever.
    void waylandSourceNeedsTheProtocol()
    {
        const WithoutDisplays noDisplays;
        qputenv("WAYLAND_DISPLAY", "no-such-compositor");
        QVERIFY(!WaylandIdleSource::forThisSession());
        FakeWaylandCompositor compositor(false);
        qputenv("WAYLAND_DISPLAY", compositor.socketName());
        QVERIFY(!WaylandIdleSource::forThisSession());
    }
#endif
};

QTEST_MAIN(TestIdleSources)
#include "tst_idle_sources.moc"

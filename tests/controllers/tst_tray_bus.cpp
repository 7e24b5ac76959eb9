// The tracker's status icon on a real session bus (the test runs inside
// dbus-run-session): a StatusNotifierWatcher of the test's own sees the item
// register, and a host's connection reads its properties and menu, clicks
// the icon and a menu entry, and hears the changes. Without a watcher, or
// with one that no host uses, there is no tray and nothing stays on the bus.
#include "controller_fixture.h"
#include "controllers/log_page_controller.h"
#include "platform/dbus_menu.h"
#include "platform/status_notifier_item.h"
#include "tracker/tray_controller.h"
#include "tray_steps.h"
#include "translations.h"

#include <QCloseEvent>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>

using namespace brivane;
using namespace brivane::testing;

namespace {

// The panel's side of the protocol, on a connection of its own.
class Watcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered MEMBER hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems MEMBER items)
public:
    // Tells clients whether a panel is there to show items. It is read when a client asks for the
    // property, so it must be set before the object goes on the bus.
    bool hostRegistered = true;
    // Registrations in order of arrival; nothing is removed, so an empty list proves that no item
    // ever registered.
    QStringList items;
    [[nodiscard]] int protocolVersion() const { return 0; }

public Q_SLOTS:
    // Records the name the item passes and reports it with the caller's unique connection name.
    // message() comes from QDBusContext and is valid only while a D-Bus call is being handled.
    void RegisterStatusNotifierItem(const QString &service)
    {
        items.append(service);
        Q_EMIT itemRegistered(service, message().service());
    }
    // Accepted and ignored: whether a host exists is decided by hostRegistered alone.
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    // Not on the bus: what the test waits for.
    void itemRegistered(const QString &service, const QString &sender);
};

// The desktop's notices.
class Notifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public Q_SLOTS:
    // The parameter types and their order form the D-Bus signature a caller's message has to
    // match, so the unused ones must stay. Only the three texts the test checks are passed on.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        Q_EMIT notified(appName, summary, body);
        return 1;
    }
Q_SIGNALS:
    // Stays inside the process, as the object is registered with ExportAllSlots only.
    void notified(const QString &appName, const QString &summary, const QString &body);
};

// A watcher on the session bus while it lives.
class RunningWatcher
{
public:
    // The counter gives each instance its own connection name, "watcher 1", then "watcher 2",
    // because connectToBus() hands back the existing connection for a name in use. m_name is
    // declared before m_bus, so it is ready when the connection is opened.
    explicit RunningWatcher(bool hostRegistered)
        : m_name(QStringLiteral("watcher %1").arg(++s_count))
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name))
    {
        watcher.hostRegistered = hostRegistered;
        // The object is registered before the well-known name is claimed, so a client that reacts
        // to the name finds the object in place. If the first step fails the name is not
        // requested, and up stays false.
        up = m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
            && m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    ~RunningWatcher()
    {
        // The reverse of the constructor: the name goes first, so no client is led to an object
        // that is already gone.
        m_bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(m_name);
    }
    Watcher watcher;
    bool up = false;

private:
    static inline int s_count = 0;
    QString m_name;
    QDBusConnection m_bus;
};

// What a host hears from the item.
class Listener : public QObject
{
    Q_OBJECT
public:
    int toolTips = 0;
    // Collects the entries of all signals, so a change can be found whichever signal carried it.
    QList<DBusMenuItemProperties> updated;
public Q_SLOTS:
    void newToolTip() { ++toolTips; }
    // Takes the raw message and decodes its first argument, the changed entries; the second, the
    // list of removed properties, is not used. A missing argument adds nothing.
    void itemsPropertiesUpdated(const QDBusMessage &signal)
    {
        updated += qdbus_cast<QList<DBusMenuItemProperties>>(signal.arguments().value(0));
    }
};

// Looks at the whole bus rather than at one connection, so an empty list means that no process
// holds an item name.
QStringList itemNames(QDBusConnection &bus)
{
    return bus.interface()->registeredServiceNames().value().filter(QStringLiteral("org.kde.StatusNotifierItem-"));
}

} // namespace

// Plays the panel, the notification service and the host in the same process as the tray, each on
// its own bus connection. The item and its callers share one thread, so every exchange needs a
// running event loop: call() waits with a spy, coroutines are run with QCoro::waitFor(), and
// effects that arrive later are polled for. initTestCase() opens the host connection that the
// helpers rely on, and a RunningWatcher has to be up before the tray is asked to show itself.
class TestTrayBus : public QObject
{
    Q_OBJECT
    ControllerFixture f;
    LogPageController *tracker = nullptr;
    // A host's own connection: calls to the item go over the bus.
    QDBusConnection host{QString()};

    void start() { startTrayTracker(f, tracker); }

    // Asks without blocking the event loop the item answers from.
    QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        auto message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // The call itself gives up after 5 seconds and the spy after 10, so an unanswered call
        // ends as an error reply before the wait runs out.
        QDBusPendingCallWatcher pending(host.asyncCall(message, 5000));
        // A call that has already finished would not emit the signal again, and the wait would run
        // its full length.
        if (!pending.isFinished()) {
            QSignalSpy finished(&pending, &QDBusPendingCallWatcher::finished);
            finished.wait(10000);
        }
        // Errors come back as a message too. Callers that read arguments().value() then get an
        // empty value, while the click checks compare the message type.
        return pending.reply();
    }

    QVariantMap itemProperties(const QString &service)
    {
        const auto reply = call(service, QStringLiteral("/StatusNotifierItem"),
                                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"),
                                {QStringLiteral("org.kde.StatusNotifierItem")});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }

    DBusMenuLayoutItem menuLayout(const QString &service)
    {
        // Asks for the tree below entry 0, the root, at unlimited depth (-1) and with all
        // properties (empty list). The reply holds the revision first and the layout second, hence
        // value(1).
        const auto reply = call(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                QStringLiteral("GetLayout"), {0, -1, QStringList()});
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() keeps the other slots from running, so without a session bus
        // this message is the only result.
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run inside dbus-run-session");
        host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
        QVERIFY(host.isConnected());
        // Done before any item is exported, as QtDBus can send custom structures only once their
        // types are registered.
        registerStatusNotifierTypes();
        // The name and icon the program sets, the icon from App's resources.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Brivane"));
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/app/app.brivane.Brivane.svg")));
    }
    void init() { f.setUp(); }
    void cleanup()
    {
        tracker = nullptr;
        f.tearDown();
    }

    void noTrayWithoutAWatcherOrAHost_data()
    {
        QTest::addColumn<bool>("watcherRuns");
        QTest::newRow("no watcher") << false;
        QTest::newRow("a watcher no host uses") << true;
    }
    void noTrayWithoutAWatcherOrAHost()
    {
        QFETCH(bool, watcherRuns);
        start();
        std::unique_ptr<RunningWatcher> watcher;
        if (watcherRuns) {
            // The name is on the bus but the property says that no host listens; this must count
            // as no tray.
            watcher = std::make_unique<RunningWatcher>(/*hostRegistered=*/false);
            QVERIFY(watcher->up);
        }
        QWindow window;
        window.show();
        // Unlike the tests that pass trayAvailable, this leaves the answer to showInDesktopTray().
        TrayController tray(&window);
        // waitFor() spins an event loop until the task ends, which also lets the watcher in this
        // process answer.
        QVERIFY(!QCoro::waitFor(tray.showInDesktopTray()));
        QVERIFY(!tray.trayAvailable());
        QVERIFY(itemNames(host).isEmpty());
        // The bus shows only what is there now; the watcher's list also rules out an item that
        // registered and left again.
        if (watcher)
            QVERIFY(watcher->watcher.items.isEmpty());
        // The plain close rule: the window closes although a track runs.
        tracker->setTargetProject(7);
        tracker->startTimer();
        QCloseEvent close;
        QCoreApplication::sendEvent(&window, &close);
        // Events start out accepted, so this holds only if the tray did not turn the close down.
        QVERIFY(close.isAccepted());
    }

    void theItemRegistersAndAnswersAHost()
    {
        start();
        // Held by pointer so that the watcher can be taken down and replaced further on.
        auto running = std::make_unique<RunningWatcher>(/*hostRegistered=*/true);
        QVERIFY(running->up);
        // Must exist before the tray is shown, or the registration would go unrecorded.
        QSignalSpy registered(&running->watcher, &Watcher::itemRegistered);
        QWindow window;
        auto tray = std::make_unique<TrayController>(&window);
        QVERIFY(QCoro::waitFor(tray->showInDesktopTray()));
        QVERIFY(tray->trayAvailable());
        QCOMPARE(registered.size(), 1);
        const QString service = registered.at(0).at(0).toString();
        // The name carries the process id and a number: for process 4242,
        // org.kde.StatusNotifierItem-4242-1 would match.
        QVERIFY2(QRegularExpression(QStringLiteral("^org\\.kde\\.StatusNotifierItem-%1-\\d+$")
                                        .arg(QCoreApplication::applicationPid()))
                     .match(service)
                     .hasMatch(),
                 qPrintable(service));
        // Registered from the connection that owns the name.
        QCOMPARE(host.interface()->serviceOwner(service).value(), registered.at(0).at(1).toString());

        const QVariantMap properties = itemProperties(service);
        QCOMPARE(properties.value(QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
        QCOMPARE(properties.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        // With false a host sends Activate on a click instead of opening the menu, which the click
        // on the icon below relies on.
        QCOMPARE(properties.value(QStringLiteral("ItemIsMenu")).toBool(), false);
        QCOMPARE(properties.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
        const auto pixmaps = qdbus_cast<StatusNotifierPixmaps>(properties.value(QStringLiteral("IconPixmap")));
        QVERIFY(!pixmaps.isEmpty());
        for (const auto &pixmap : pixmaps) {
            QVERIFY(pixmap.width > 0 && pixmap.height > 0);
            // Four bytes per pixel without row padding: a 22 by 22 icon takes 1936 bytes. The
            // width is widened first so that the product is not computed in int.
            QCOMPARE(pixmap.argb.size(), qsizetype(pixmap.width) * pixmap.height * 4);
        }
        // The pixels as a host reads them (ARGB, most significant byte first)
        // give back the window's icon.
        const auto &largest = pixmaps.constLast();
        QImage sent(largest.width, largest.height, QImage::Format_ARGB32);
        // Read as unsigned, so that values above 127 do not turn negative. The pointer runs on
        // across the rows, as they follow each other without gaps.
        const auto *bytes = reinterpret_cast<const uchar *>(largest.argb.constData());
        for (int y = 0; y < largest.height; ++y) {
            // qRgba() takes alpha last while the data has it first: the bytes 255, 32, 64, 96 give
            // red 32, green 64, blue 96 and alpha 255.
            for (int x = 0; x < largest.width; ++x, bytes += 4)
                sent.setPixel(x, y, qRgba(bytes[1], bytes[2], bytes[3], bytes[0]));
        }
        // Converted to the format of the image built above, because QImage never compares equal
        // across different formats.
        const QImage icon = QGuiApplication::windowIcon()
                                .pixmap(QSize(largest.width, largest.height))
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(sent, icon);
        // Two fully transparent images would be equal as well, so the centre must have something
        // drawn on it.
        QVERIFY(sent.pixelColor(largest.width / 2, largest.height / 2).alpha() > 0);
        QCOMPARE(qdbus_cast<StatusNotifierToolTip>(properties.value(QStringLiteral("ToolTip"))).title,
                 QStringLiteral("Brivane"));

        // The menu: the tray's actions in their order, separators between.
        const QList<QAction *> actions{tray->statusAction(), nullptr, tray->pauseContinueAction(),
                                       tray->finishAction(), nullptr, tray->openTrackerAction(),
                                       tray->showWindowAction(), nullptr, tray->quitAction()};
        const auto layout = menuLayout(service);
        QCOMPARE(layout.children.size(), actions.size());
        // A null action stands for a separator, which takes up a position in the layout like any
        // other entry.
        for (int i = 0; i < actions.size(); ++i) {
            const auto &entry = layout.children.at(i).properties;
            if (!actions[i]) {
                QCOMPARE(entry.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
                continue;
            }
            QCOMPARE(entry.value(QStringLiteral("label")).toString(), actions[i]->text());
            // A property left out of the entry reads as false here, so an enabled or visible
            // action must be sent with its value and not left to the protocol's default. Hidden
            // actions stay in the layout with visible set to false, which keeps the positions
            // fixed.
            QCOMPARE(entry.value(QStringLiteral("enabled")).toBool(), actions[i]->isEnabled());
            QCOMPARE(entry.value(QStringLiteral("visible")).toBool(), actions[i]->isVisible());
        }
        QCOMPARE(layout.children.at(8).properties.value(QStringLiteral("label")).toString(),
                 QStringLiteral("Quit Brivane"));
        QVERIFY(!layout.children.at(0).properties.value(QStringLiteral("visible")).toBool()); // no track yet
        QVERIFY(!layout.children.at(3).properties.value(QStringLiteral("enabled")).toBool());

        // Clicking the icon shows the window.
        QVERIFY(!window.isVisible());
        // The two numbers are screen coordinates. A ReplyMessage shows that the call was accepted;
        // the window is polled for separately.
        QCOMPARE(call(service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                      QStringLiteral("Activate"), {0, 0})
                     .type(),
                 QDBusMessage::ReplyMessage);
        QTRY_VERIFY(window.isVisible());

        // A running track: the host hears the new tooltip and the menu's new
        // entries, and a click on "Pause" pauses it.
        Listener listener;
        // Subscribed before the track starts, so that none of its changes is missed. NewToolTip
        // carries no text, which is why the property is fetched again below.
        QVERIFY(host.connect(service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                             QStringLiteral("NewToolTip"), &listener, SLOT(newToolTip())));
        QVERIFY(host.connect(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                             QStringLiteral("ItemsPropertiesUpdated"), &listener,
                             SLOT(itemsPropertiesUpdated(QDBusMessage))));
        f.peer->expect("POST", "/logs")
            .respond(201, json::envelope(json::log(501, 7, 61, QStringLiteral("2024-01-15"), QString())));
        f.peer->expect("PUT", "/logs/501")
            .respond(200, json::envelope(json::log(501, 7, 65, QStringLiteral("2024-01-15"), QString())));
        tracker->setTargetProject(7);
        tracker->startTimer();
        f.clock.advance(65);
        QTRY_VERIFY(tracker->logObject() && tracker->logObject()->id == 501);
        QTRY_VERIFY(listener.toolTips > 0);
        QCOMPARE(qdbus_cast<StatusNotifierToolTip>(itemProperties(service).value(QStringLiteral("ToolTip"))).title,
                 QStringLiteral("Site: 01:05"));
        // Updates from other moments may be in the list too, so one entry with the final text is
        // enough. Id 1 is the status action, the first in the menu.
        QTRY_VERIFY(std::any_of(listener.updated.cbegin(), listener.updated.cend(), [](const auto &item) {
            return item.id == 1 && item.properties.value(QStringLiteral("visible")).toBool()
                && item.properties.value(QStringLiteral("label")).toString() == QStringLiteral("Site: 01:05");
        }));
        // Ids count from 1 and include separators: status is 1, the separator 2 and pause 3. The
        // list of children counts from 0, hence pause - 1 below.
        const int pause = 3;
        QCOMPARE(menuLayout(service).children.at(pause - 1).properties.value(QStringLiteral("label")).toString(),
                 QStringLiteral("Pause"));
        QVERIFY(tracker->startTracking());
        // The arguments are the entry id, the event name, its data and a timestamp. QDBusVariant
        // makes the data travel as a variant, and 0u makes the timestamp unsigned, as the method's
        // signature demands.
        QCOMPARE(call(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                      QStringLiteral("Event"),
                      {pause, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u})
                     .type(),
                 QDBusMessage::ReplyMessage);
        QTRY_VERIFY(!tracker->startTracking());
        // Each retry fetches the layout anew, so the label is seen as soon as it changes.
        QTRY_COMPARE(menuLayout(service).children.at(pause - 1).properties.value(QStringLiteral("label")).toString(),
                     QStringLiteral("Continue"));

        // Closing the window with the track open: it stays in the tray and
        // the desktop is given the notice, once.
        Notifications notifications;
        auto desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications"));
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                       QDBusConnection::ExportAllSlots));
        // Fails if another process already owns the name, since the notice would then go there.
        // The name must be held before the window is closed.
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QSignalSpy notified(&notifications, &Notifications::notified);
        QCloseEvent close;
        QCoreApplication::sendEvent(&window, &close);
        QVERIFY(!close.isAccepted());
        QVERIFY(!window.isVisible());
        // The close is refused at once, but the notice crosses the bus and is delivered only while
        // the event loop runs.
        QVERIFY(notified.wait(10000));
        QCOMPARE(notified.at(0).at(0).toString(), QStringLiteral("Brivane"));
        // Compared by translation key, so rewording the notice does not break the test.
        QCOMPARE(notified.at(0).at(1).toString(), allTranslations().text(QStringLiteral("trayStillRunningTitle")));
        QCOMPARE(notified.at(0).at(2).toString(), allTranslations().text(QStringLiteral("trayStillRunningBody")));
        desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));

        // A panel that restarts gets the item again; gone with its owner.
        {
            const auto sender = registered.at(0).at(1).toString();
            // The old watcher has to be gone before the new one is built. Assigning directly would
            // construct the second while the first still owns the well-known name, and up would be
            // false.
            running.reset();
            running = std::make_unique<RunningWatcher>(/*hostRegistered=*/true);
            QVERIFY(running->up);
            // Calls from the bus reach the watcher through the event loop, which first runs in
            // wait(), so the spy is in time although the name is already taken.
            QSignalSpy again(&running->watcher, &Watcher::itemRegistered);
            QVERIFY(again.wait(10000));
            QCOMPARE(again.at(0).at(0).toString(), service);
            // The same sender as before shows that the item kept its connection and only
            // registered again.
            QCOMPARE(again.at(0).at(1).toString(), sender);
        }
        // The watcher and the window are still alive here, so the name can disappear only through
        // the tray's own destruction.
        tray.reset();
        QTRY_VERIFY(itemNames(host).isEmpty());
    }
};

// Creates the application object before the slots run; the windows, the icon and the event loop
// all need it.
QTEST_MAIN(TestTrayBus)
#include "tst_tray_bus.moc"

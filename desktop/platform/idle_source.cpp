#include "platform/idle_source.h"

#include "platform/wayland_idle_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QMutex>

#include <algorithm>
#include <limits>

#ifdef BRIVANE_HAVE_XSS
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

Q_LOGGING_CATEGORY(lcIdle, "brivane.idle")

namespace brivane {

namespace {
// The desktop answers at once or not at all: the tracker's tick must not wait.
constexpr int kDBusTimeoutMs = 300;

// One call on the session bus whose answer is the idle time in
// milliseconds (an unsigned integer of the service's width); nothing when
// there is no bus, no such service, or it answers with an error.
template<typename Milliseconds>
std::optional<std::chrono::milliseconds> askSessionBus(const QString &service, const QString &path,
                                                       const QString &interface, const QString &method)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    const QDBusReply<Milliseconds> reply = bus.call(call, QDBus::Block, kDBusTimeoutMs);
    if (!reply.isValid())
        return std::nullopt;
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
        std::min<quint64>(reply.value(), quint64(std::numeric_limits<std::chrono::milliseconds::rep>::max()))));
}
} // namespace

std::optional<std::chrono::milliseconds> DBusIdleSource::idleTime()
{
    return askSessionBus<uint>(QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("/org/freedesktop/ScreenSaver"),
                               QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"));
}

std::optional<std::chrono::milliseconds> MutterIdleSource::idleTime()
{
    return askSessionBus<qulonglong>(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                     QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                     QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
}

X11IdleSource::X11IdleSource()
{
#ifdef BRIVANE_HAVE_XSS
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int event = 0;
    int error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) {
        XCloseDisplay(display);
        return;
    }
    m_display = display;
    m_info = XScreenSaverAllocInfo();
#endif
}

X11IdleSource::~X11IdleSource()
{
#ifdef BRIVANE_HAVE_XSS
    if (m_info)
        XFree(m_info);
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
#endif
}

std::optional<std::chrono::milliseconds> X11IdleSource::idleTime()
{
#ifdef BRIVANE_HAVE_XSS
    if (!m_display || !m_info)
        return std::nullopt;
    auto *display = static_cast<Display *>(m_display);
    auto *info = static_cast<XScreenSaverInfo *>(m_info);
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        return std::nullopt;
    return std::chrono::milliseconds(info->idle);
#else
    return std::nullopt;
#endif
}

namespace {
// The watcher may be built more than once in a run (the start-up bindings
// run again on some routes); the choice is worth one line in the log, not
// one per build.
std::unique_ptr<IdleSource> chosen(std::unique_ptr<IdleSource> source)
{
    static QMutex mutex;
    static std::optional<QString> logged;
    const QString name = source ? source->name() : QString();
    const QMutexLocker lock(&mutex);
    if (logged != name) {
        logged = name;
        if (source)
            qCInfo(lcIdle) << "idle time from" << name;
        else
            qCInfo(lcIdle) << "this desktop does not tell how long the user is idle; no idle detection";
    }
    return source;
}
} // namespace

std::unique_ptr<IdleSource> IdleSource::create()
{
    // A name on the bus proves nothing (GNOME owns the screensaver name and
    // refuses the call): each source counts only once it has answered.
    auto screenSaver = std::make_unique<DBusIdleSource>();
    if (screenSaver->idleTime())
        return chosen(std::move(screenSaver));
    auto mutter = std::make_unique<MutterIdleSource>();
    if (mutter->idleTime())
        return chosen(std::move(mutter));
    // X11's extension sees no input of Wayland clients: the compositor's
    // notifications come first in a Wayland session.
    if (auto wayland = WaylandIdleSource::forThisSession(); wayland && wayland->idleTime())
        return chosen(std::move(wayland));
    auto x11 = std::make_unique<X11IdleSource>();
    if (x11->available() && x11->idleTime())
        return chosen(std::move(x11));
    return chosen(nullptr);
}

} // namespace brivane

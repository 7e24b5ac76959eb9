#include "platform/idle_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>

#ifdef BRIVANE_HAVE_XSS
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

Q_LOGGING_CATEGORY(lcIdle, "brivane.idle")

namespace brivane {

namespace {
// The desktop answers at once or not at all: the tracker's tick must not wait.
constexpr int kDBusTimeoutMs = 300;
} // namespace

std::optional<std::chrono::milliseconds> DBusIdleSource::idleTime()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       QStringLiteral("org.freedesktop.ScreenSaver"),
                                                       QStringLiteral("GetSessionIdleTime"));
    const QDBusReply<uint> reply = bus.call(call, QDBus::Block, kDBusTimeoutMs);
    if (!reply.isValid())
        return std::nullopt;
    return std::chrono::milliseconds(reply.value());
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

std::unique_ptr<IdleSource> IdleSource::create()
{
    auto dbus = std::make_unique<DBusIdleSource>();
    if (dbus->idleTime()) {
        qCInfo(lcIdle) << "idle time from" << dbus->name();
        return dbus;
    }
    auto x11 = std::make_unique<X11IdleSource>();
    if (x11->available() && x11->idleTime()) {
        qCInfo(lcIdle) << "idle time from" << x11->name();
        return x11;
    }
    qCInfo(lcIdle) << "this desktop does not tell how long the user is idle; no idle detection";
    return nullptr;
}

} // namespace brivane

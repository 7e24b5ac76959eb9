/*
 * Tells how long the seat has been idle by listening to the compositor on a private event queue.
 * The factory picks a connection, and the constructor finds the seat and the notifier through the
 * registry and asks for one notification. After that the work is done by polling: idleTime() pumps
 * the queue, the callbacks start or invalidate a single elapsed timer, and that timer gives the
 * answer. When the client library is not built in, the same members are stubs and the factory
 * returns null.
 */
#include "platform/wayland_idle_source.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>

#ifdef BRIVANE_HAVE_WAYLAND_IDLE
#include "ext-idle-notify-v1-client-protocol.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <poll.h>

#include <cstring>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcIdle)

namespace brivane {

#ifdef BRIVANE_HAVE_WAYLAND_IDLE

namespace {
// The connection Qt's Wayland platform holds, when Qt draws through it.
wl_display *qtDisplay()
{
    // A prefix match, because Qt's Wayland plugins have names such as "wayland" and "wayland-egl".
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration(QByteArrayLiteral("wl_display")))
                  : nullptr;
}
} // namespace

std::unique_ptr<WaylandIdleSource> WaylandIdleSource::forThisSession()
{
    // One of the two variables is enough: null comes back here only when WAYLAND_DISPLAY is empty
    // and the session type is not "wayland" either.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qgetenv("XDG_SESSION_TYPE") != QByteArrayLiteral("wayland"))
        return nullptr;
    std::unique_ptr<WaylandIdleSource> source;
    if (wl_display *display = qtDisplay()) {
        source = std::make_unique<WaylandIdleSource>(display, false);
    } else if (wl_display *own = wl_display_connect(nullptr)) {
        // Qt draws through X11 (XWayland) here: the idle state is the
        // seat's, so a connection of our own sees the same.
        source = std::make_unique<WaylandIdleSource>(own, true);
    }
    // Whether the protocol is offered is known only after construction. A source without it is
    // destroyed on return, which also closes a connection of its own.
    if (source && source->available())
        return source;
    return nullptr;
}

WaylandIdleSource::WaylandIdleSource(wl_display *display, bool owned)
    : m_display(display)
    , m_owned(owned)
{
    if (!m_display)
        return;
    // The guard is the context object of this connection, so resetting it in release() disconnects
    // the lambda and its captured pointer cannot be used after the source is gone.
    if (!m_owned && QCoreApplication::instance()) {
        m_appGuard = std::make_unique<QObject>();
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, m_appGuard.get(),
                         [this] { release(); });
    }
    m_queue = wl_display_create_queue(m_display);
    // The registry, and so every object bound from it, on our queue.
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(m_display));
    // The queue is set on a wrapper, which leaves the display's own queue to Qt. The registry is
    // then born on m_queue; moved there later, it could already have had events put on the other
    // queue.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), m_queue);
    m_registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    // Static because libwayland keeps the pointer to the listener and does not copy the struct.
    static const wl_registry_listener registryListener{&WaylandIdleSource::onGlobal,
                                                       &WaylandIdleSource::onGlobalRemove};
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The only step that waits: when the round trip returns, onGlobal() has seen the announced
    // globals. Leaving early keeps m_notification null, which is what available() tests.
    if (wl_display_roundtrip_queue(m_display, m_queue) < 0 || !m_seat || !m_notifier)
        return;
    static const ext_idle_notification_v1_listener listener{&WaylandIdleSource::onIdled,
                                                            &WaylandIdleSource::onResumed};
    m_notification = ext_idle_notifier_v1_get_idle_notification(m_notifier, kTimeoutMs, m_seat);
    ext_idle_notification_v1_add_listener(m_notification, &listener, this);
    // Sends the request now, so the compositor's time-out can begin before the first idleTime()
    // call.
    wl_display_flush(m_display);
}

WaylandIdleSource::~WaylandIdleSource()
{
    release();
}

// Reached from the destructor and from the end of the application, so the pointers are cleared and
// a second call does nothing. The order matters: proxies go before their queue, and the queue
// before the connection.
void WaylandIdleSource::release()
{
    m_appGuard.reset();
    if (m_notification)
        ext_idle_notification_v1_destroy(m_notification);
    if (m_notifier)
        ext_idle_notifier_v1_destroy(m_notifier);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    // The destroy requests above are only buffered; they have to be sent before an owned
    // connection closes.
    if (m_display)
        wl_display_flush(m_display);
    if (m_queue)
        wl_event_queue_destroy(m_queue);
    if (m_owned && m_display)
        wl_display_disconnect(m_display);
    m_notification = nullptr;
    m_notifier = nullptr;
    m_seat = nullptr;
    m_registry = nullptr;
    m_queue = nullptr;
    m_display = nullptr;
}

// Runs during the constructor's round trip for each announced global. Binding at version 1 works
// with whatever version is offered, so the number is ignored.
void WaylandIdleSource::onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                                 uint32_t version)
{
    auto *self = static_cast<WaylandIdleSource *>(data);
    Q_UNUSED(version);
    // The first seat: a desktop session has one.
    if (!self->m_seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        self->m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!self->m_notifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        self->m_notifier = static_cast<ext_idle_notifier_v1 *>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
}

void WaylandIdleSource::onGlobalRemove(void *, wl_registry *, uint32_t) {}

void WaylandIdleSource::onIdled(void *data, ext_idle_notification_v1 *)
{
    // Started when readEvents() dispatches the event, so the count begins at the poll that picks
    // it up.
    static_cast<WaylandIdleSource *>(data)->m_idleSince.start();
}

void WaylandIdleSource::onResumed(void *data, ext_idle_notification_v1 *)
{
    static_cast<WaylandIdleSource *>(data)->m_idleSince.invalidate();
}

bool WaylandIdleSource::readEvents()
{
    // The libwayland way for several readers of one connection: prepare,
    // read only if something is waiting (no blocking), then dispatch ours.
    while (wl_display_prepare_read_queue(m_display, m_queue) != 0) {
        // A non-zero prepare means our queue still holds events; they must be dispatched before a
        // read can be announced.
        if (wl_display_dispatch_queue_pending(m_display, m_queue) < 0)
            return false;
    }
    wl_display_flush(m_display);
    pollfd waiting{wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN)) {
        if (wl_display_read_events(m_display) < 0)
            return false;
    } else {
        // A successful prepare must be followed by a read or a cancel, or other threads reading
        // this connection would wait for us.
        wl_display_cancel_read(m_display);
    }
    // The read sorts events into the queues of their objects; only ours are dispatched here, and
    // Qt's are left for Qt.
    return wl_display_dispatch_queue_pending(m_display, m_queue) >= 0 && wl_display_get_error(m_display) == 0;
}

std::optional<std::chrono::milliseconds> WaylandIdleSource::idleTime()
{
    // No value means the idle state is unknown, which differs from the 0 below for an active user.
    if (!m_notification || !readEvents())
        return std::nullopt;
    if (!m_idleSince.isValid())
        return std::chrono::milliseconds(0);
    // An event handled 4500 ms ago gives 4500 + 1000 = 5500 ms, since the time-out had already
    // passed when it was sent.
    return std::chrono::milliseconds(m_idleSince.elapsed() + kTimeoutMs);
}

#else // without the Wayland client library: never available

// The stubs below keep the class linkable; an instance made directly would still report itself
// unavailable, as m_notification stays null.
std::unique_ptr<WaylandIdleSource> WaylandIdleSource::forThisSession()
{
    return nullptr;
}
WaylandIdleSource::WaylandIdleSource(wl_display *display, bool owned)
    : m_display(display)
    , m_owned(owned)
{
}
WaylandIdleSource::~WaylandIdleSource() = default;
void WaylandIdleSource::onGlobal(void *, wl_registry *, uint32_t, const char *, uint32_t) {}
void WaylandIdleSource::onGlobalRemove(void *, wl_registry *, uint32_t) {}
void WaylandIdleSource::onIdled(void *, ext_idle_notification_v1 *) {}
void WaylandIdleSource::onResumed(void *, ext_idle_notification_v1 *) {}
void WaylandIdleSource::release() {}
bool WaylandIdleSource::readEvents()
{
    return false;
}
std::optional<std::chrono::milliseconds> WaylandIdleSource::idleTime()
{
    return std::nullopt;
}

#endif

} // namespace brivane

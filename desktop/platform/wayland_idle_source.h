#pragma once

#include "app_export.h"
#include "platform/idle_source.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;

namespace brivane {

// The Wayland compositor's idle notifications (ext-idle-notify-v1: sway,
// KDE Plasma, Hyprland, COSMIC, ...). The protocol tells when the seat
// became idle after a time-out and when it resumed, not the idle time
// itself: with a one-second time-out the idle time is the time since the
// "idled" event plus that second, and 0 until then.
//
// Its objects live on an event queue of their own, so the events are read
// here, whoever else (Qt's Wayland platform) reads the same connection.
class BRIVANE_APP_EXPORT WaylandIdleSource final : public IdleSource
{
public:
    static constexpr int kTimeoutMs = 1000;

    // Qt's own connection when Qt draws through Wayland, else a connection
    // of its own to $WAYLAND_DISPLAY; null without a Wayland session or
    // when the compositor does not offer the protocol.
    [[nodiscard]] static std::unique_ptr<WaylandIdleSource> forThisSession();

    // On `display` (not owned unless `owned`).
    WaylandIdleSource(wl_display *display, bool owned);
    ~WaylandIdleSource() override;
    WaylandIdleSource(const WaylandIdleSource &) = delete;
    WaylandIdleSource &operator=(const WaylandIdleSource &) = delete;

    // The compositor offers a seat and the idle notifier.
    [[nodiscard]] bool available() const { return m_notification != nullptr; }
    [[nodiscard]] std::optional<std::chrono::milliseconds> idleTime() override;
    [[nodiscard]] QString name() const override { return QStringLiteral("Wayland ext-idle-notify-v1"); }

private:
    static void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    static void onGlobalRemove(void *data, wl_registry *registry, uint32_t name);
    static void onIdled(void *data, ext_idle_notification_v1 *notification);
    static void onResumed(void *data, ext_idle_notification_v1 *notification);
    // Reads what the compositor sent without waiting and handles it; false
    // once the connection is broken.
    bool readEvents();
    // Lets go of every Wayland object (and the connection when owned).
    void release();

    wl_display *m_display = nullptr;
    bool m_owned = false;
    wl_event_queue *m_queue = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    ext_idle_notifier_v1 *m_notifier = nullptr;
    ext_idle_notification_v1 *m_notification = nullptr;
    // Since the "idled" event; invalid while the user is active.
    QElapsedTimer m_idleSince;
    // On Qt's connection: Qt closes it with the application, so the objects
    // made on it go first (the watcher holding this source may outlive it).
    std::unique_ptr<QObject> m_appGuard;
};

} // namespace brivane

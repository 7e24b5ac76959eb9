/*
 * Runs a libwayland-server display on a thread of its own and lets the test drive it through a
 * pipe. The constructor sets up the socket, the globals and the pipe on the test's thread and
 * starts the loop last. From then on single bytes ('i', 'r', 'q') carry the test's orders to
 * onCommand, which sends events to the notifications clients have created or ends the loop. Two
 * atomics carry what the client asked for back to the test.
 */
#pragma once

// A Wayland compositor as small as the idle source needs: a seat and,
// when asked, the ext-idle-notify-v1 notifier, on a socket of its own in
// its own thread. The test tells it when the seat goes idle and resumes;
// it records what the client asked for.

#include "ext-idle-notify-v1-server-protocol.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <wayland-server.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace brivane::testing {

class FakeWaylandCompositor
{
public:
    // With offersIdleNotifier false the notifier global is not created, so a client sees a
    // compositor that lacks the protocol.
    explicit FakeWaylandCompositor(bool offersIdleNotifier)
        : m_previousRuntimeDir(qgetenv("XDG_RUNTIME_DIR"))
        , m_display(wl_display_create())
    {
        // Must come before the socket is made: libwayland creates it inside XDG_RUNTIME_DIR. The
        // old value was already saved in the initializer list.
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toUtf8());
        m_socket = wl_display_add_socket_auto(m_display);
        wl_global_create(m_display, &wl_seat_interface, 1, this, &FakeWaylandCompositor::bindSeat);
        if (offersIdleNotifier)
            wl_global_create(m_display, &ext_idle_notifier_v1_interface, 1, this,
                             &FakeWaylandCompositor::bindNotifier);
        // The display may be used by one thread only, so the loop itself watches the read end and
        // acts on the orders there.
        if (pipe(m_commands) == 0)
            m_commandSource = wl_event_loop_add_fd(wl_display_get_event_loop(m_display), m_commands[0],
                                                   WL_EVENT_READABLE, &FakeWaylandCompositor::onCommand, this);
        // Started last, so the setup above needs no locking.
        m_thread = std::thread([this] { wl_display_run(m_display); });
    }
    ~FakeWaylandCompositor()
    {
        // The order matters: 'q' ends the loop, join() waits for it, and only then may this thread
        // touch the display again.
        command('q');
        m_thread.join();
        wl_event_source_remove(m_commandSource);
        // Destroying the clients destroys their resources, which calls notificationGone while
        // m_notifications still exists.
        wl_display_destroy_clients(m_display);
        wl_display_destroy(m_display);
        close(m_commands[0]);
        close(m_commands[1]);
        qputenv("XDG_RUNTIME_DIR", m_previousRuntimeDir);
    }
    // The thread and the libwayland callbacks hold this object's address, so it must not be
    // copied.
    FakeWaylandCompositor(const FakeWaylandCompositor &) = delete;
    FakeWaylandCompositor &operator=(const FakeWaylandCompositor &) = delete;

    // What WAYLAND_DISPLAY names (XDG_RUNTIME_DIR is set to its folder).
    [[nodiscard]] QByteArray socketName() const { return m_socket ? QByteArray(m_socket) : QByteArray(); }

    // The seat went idle past every notification's time-out / came back.
    void idled() { command('i'); }
    void resumed() { command('r'); }

    std::atomic<int> notificationsAsked{0};
    std::atomic<int> lastTimeoutMs{-1};

private:
    // Returns before the order is carried out; the events go out later, on the compositor's
    // thread.
    void command(char c) { (void)!write(m_commands[1], &c, 1); }

    // Takes one byte per call. If more are waiting, the descriptor stays readable and the loop
    // calls again.
    static int onCommand(int fd, uint32_t, void *data)
    {
        auto *self = static_cast<FakeWaylandCompositor *>(data);
        char c = 0;
        if (read(fd, &c, 1) != 1)
            return 0;
        if (c == 'q') {
            wl_display_terminate(self->m_display);
            return 0;
        }
        for (wl_resource *notification : self->m_notifications) {
            if (c == 'i')
                ext_idle_notification_v1_send_idled(notification);
            else
                ext_idle_notification_v1_send_resumed(notification);
        }
        wl_display_flush_clients(self->m_display);
        return 0;
    }

    static void destroyResource(wl_client *, wl_resource *resource) { wl_resource_destroy(resource); }

    static void bindSeat(wl_client *client, void *data, uint32_t version, uint32_t id)
    {
        wl_resource *seat = wl_resource_create(client, &wl_seat_interface, int(version), id);
        wl_resource_set_implementation(seat, nullptr, data, nullptr);
    }

    static void bindNotifier(wl_client *client, void *data, uint32_t version, uint32_t id)
    {
        static const struct ext_idle_notifier_v1_interface notifier{&destroyResource, &getIdleNotification};
        wl_resource *resource = wl_resource_create(client, &ext_idle_notifier_v1_interface, int(version), id);
        wl_resource_set_implementation(resource, &notifier, data, nullptr);
    }

    static void getIdleNotification(wl_client *client, wl_resource *notifierResource, uint32_t id, uint32_t timeout,
                                    wl_resource *)
    {
        static const struct ext_idle_notification_v1_interface notification{&destroyResource};
        auto *self = static_cast<FakeWaylandCompositor *>(wl_resource_get_user_data(notifierResource));
        wl_resource *resource = wl_resource_create(client, &ext_idle_notification_v1_interface,
                                                   wl_resource_get_version(notifierResource), id);
        wl_resource_set_implementation(resource, &notification, self, &FakeWaylandCompositor::notificationGone);
        self->m_notifications.push_back(resource);
        // Stored before the counter goes up, so a test that has seen the new count also reads the
        // time-out belonging to it.
        self->lastTimeoutMs = int(timeout);
        ++self->notificationsAsked;
    }

    // Runs however the resource ends, by the client's request or by its disconnect. Without it
    // onCommand would send to a freed resource.
    static void notificationGone(wl_resource *resource)
    {
        auto *self = static_cast<FakeWaylandCompositor *>(wl_resource_get_user_data(resource));
        auto &list = self->m_notifications;
        list.erase(std::remove(list.begin(), list.end(), resource), list.end());
    }

    // Removed only after the destructor body has destroyed the display, so the socket's folder
    // outlives the socket.
    QTemporaryDir m_runtimeDir;
    QByteArray m_previousRuntimeDir;
    wl_display *m_display;
    const char *m_socket = nullptr;
    int m_commands[2] = {-1, -1};
    wl_event_source *m_commandSource = nullptr;
    // Only the compositor's thread touches these.
    std::vector<wl_resource *> m_notifications;
    std::thread m_thread;
};

} // namespace brivane::testing

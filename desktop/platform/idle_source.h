#pragma once

#include "app_export.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane {

// How long the user has left keyboard and mouse alone, as the desktop
// itself measures it (so a screen locker, a remote session or a video player
// that keeps the screen awake count the way the desktop counts them).
class BRIVANE_APP_EXPORT IdleSource
{
public:
    virtual ~IdleSource() = default;
    // Nothing when the desktop does not say.
    [[nodiscard]] virtual std::optional<std::chrono::milliseconds> idleTime() = 0;
    [[nodiscard]] virtual QString name() const = 0;

    // The best source this desktop offers, each tried by asking it once:
    // the freedesktop screensaver service on the session bus (GNOME owns
    // that name but answers "not supported"), else GNOME's Mutter idle
    // monitor, else the Wayland compositor's idle notifications, else the
    // X11 screensaver extension, else none (null).
    [[nodiscard]] static std::unique_ptr<IdleSource> create();
};

// org.freedesktop.ScreenSaver GetSessionIdleTime on the session bus.
class BRIVANE_APP_EXPORT DBusIdleSource final : public IdleSource
{
public:
    [[nodiscard]] std::optional<std::chrono::milliseconds> idleTime() override;
    [[nodiscard]] QString name() const override { return QStringLiteral("org.freedesktop.ScreenSaver"); }
};

// org.gnome.Mutter.IdleMonitor GetIdletime on the session bus: GNOME's own
// measure, the one that sees Wayland input.
class BRIVANE_APP_EXPORT MutterIdleSource final : public IdleSource
{
public:
    [[nodiscard]] std::optional<std::chrono::milliseconds> idleTime() override;
    [[nodiscard]] QString name() const override { return QStringLiteral("org.gnome.Mutter.IdleMonitor"); }
};

// XScreenSaverQueryInfo over a connection of its own to the X server.
class BRIVANE_APP_EXPORT X11IdleSource final : public IdleSource
{
public:
    X11IdleSource();
    ~X11IdleSource() override;
    [[nodiscard]] bool available() const { return m_display != nullptr; }
    [[nodiscard]] std::optional<std::chrono::milliseconds> idleTime() override;
    [[nodiscard]] QString name() const override { return QStringLiteral("X11 MIT-SCREEN-SAVER"); }

private:
    void *m_display = nullptr; // Display*, kept out of this header
    void *m_info = nullptr;    // XScreenSaverInfo*
};

} // namespace brivane

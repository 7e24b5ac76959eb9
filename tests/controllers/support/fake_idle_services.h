#pragma once

// The desktop's idle-time services as small QtDBus objects, for a test to
// put on a private session bus.

#include <QDBusContext>
#include <QDBusError>
#include <QObject>

namespace brivane::testing {

// org.freedesktop.ScreenSaver as KDE answers it, or as GNOME refuses it
// (GNOME owns the name for inhibiting the screensaver, not for idle time).
class ScreenSaverService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    uint idleMs = 0;
    bool refuses = false;
public Q_SLOTS:
    uint GetSessionIdleTime()
    {
        if (refuses)
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("This method is not implemented"));
        return idleMs;
    }
};

// GNOME Shell's idle monitor.
class MutterIdleMonitor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    qulonglong idleMs = 0;
public Q_SLOTS:
    qulonglong GetIdletime() { return idleMs; }
};

} // namespace brivane::testing

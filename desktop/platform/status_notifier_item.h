#pragma once

#include "app_export.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace brivane {

class DBusMenu;

// One size of an icon as StatusNotifier hosts take it: ARGB32 pixels in
// network byte order.
struct BRIVANE_APP_EXPORT StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// The tooltip: icon name, icon pixmaps, title, body.
struct BRIVANE_APP_EXPORT StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps pixmaps;
    QString title;
    QString text;
};

BRIVANE_APP_EXPORT QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierPixmap &pixmap);
BRIVANE_APP_EXPORT const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierPixmap &pixmap);
BRIVANE_APP_EXPORT QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierToolTip &toolTip);
BRIVANE_APP_EXPORT const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierToolTip &toolTip);

// Registers the types above with Qt D-Bus (once).
BRIVANE_APP_EXPORT void registerStatusNotifierTypes();

// The program's status icon as a StatusNotifierItem of its own on the
// session bus, the tray that KDE Plasma, GNOME (with the AppIndicator
// extension), XFCE, LXQt, Budgie, waybar and others show: the icon as
// pixmaps, a tooltip, activation by a click and the menu of `actions`
// (com.canonical.dbusmenu). Only Qt's public D-Bus classes are used, so the
// program needs no Qt Widgets for it.
//
// Where no org.kde.StatusNotifierWatcher runs (a bare X11 window manager, a
// panel with only the old XEmbed tray, Xvfb), `show` answers false and
// nothing stays on the bus.
class BRIVANE_APP_EXPORT StatusNotifierItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<brivane::StatusNotifierPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(QList<brivane::StatusNotifierPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyName)
    Q_PROPERTY(QList<brivane::StatusNotifierPixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyName)
    Q_PROPERTY(brivane::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    static constexpr auto watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr auto itemPath = "/StatusNotifierItem";
    static constexpr auto menuPath = "/MenuBar";

    StatusNotifierItem(const QString &id, const QIcon &icon, QList<QAction *> actions, QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the session bus and asks the watcher to show it:
    // true once the watcher took it (and a host shows items).
    QCoro::Task<bool> show();
    [[nodiscard]] bool isShown() const { return m_shown; }
    // The bus name the item was registered under, while shown.
    [[nodiscard]] QString serviceName() const { return m_serviceName; }

    void setToolTip(const QString &title);
    // A passing notice (org.freedesktop.Notifications), as tray icons give one.
    void showMessage(const QString &title, const QString &body);

    [[nodiscard]] QString category() const { return QStringLiteral("ApplicationStatus"); }
    [[nodiscard]] QString id() const { return m_id; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString status() const { return QStringLiteral("Active"); }
    [[nodiscard]] int windowId() const { return 0; }
    [[nodiscard]] QString iconName() const { return m_iconName; }
    [[nodiscard]] StatusNotifierPixmaps iconPixmap() const { return m_pixmaps; }
    [[nodiscard]] QString emptyName() const { return {}; }
    [[nodiscard]] StatusNotifierPixmaps noPixmaps() const { return {}; }
    [[nodiscard]] StatusNotifierToolTip toolTip() const;
    [[nodiscard]] bool itemIsMenu() const { return false; }
    [[nodiscard]] QDBusObjectPath menu() const { return QDBusObjectPath(QLatin1String(menuPath)); }

    // The icon's sizes as hosts take them.
    [[nodiscard]] static StatusNotifierPixmaps pixmapsOf(const QIcon &icon);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString &orientation);

Q_SIGNALS:
    // The user clicked the icon (the host's primary action).
    void activated();

    // The protocol's change notices.
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString &status);

private:
    void hide();

    QString m_id;
    QString m_iconName;
    StatusNotifierPixmaps m_pixmaps;
    QString m_toolTip;
    DBusMenu *m_menu;
    QDBusConnection m_bus;
    QString m_serviceName;
    bool m_shown = false;
    bool m_objectsRegistered = false;
};

} // namespace brivane

Q_DECLARE_METATYPE(brivane::StatusNotifierPixmap)
Q_DECLARE_METATYPE(brivane::StatusNotifierToolTip)

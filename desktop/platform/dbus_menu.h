#pragma once

#include "app_export.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

namespace brivane {

// One entry of a menu as the D-Bus menu protocol lays it out: its id, its
// properties and its children (each sent inside a variant).
struct BRIVANE_APP_EXPORT DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// The properties of one entry, as GetGroupProperties and
// ItemsPropertiesUpdated carry them.
struct BRIVANE_APP_EXPORT DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

// The names of the properties taken from an entry, as ItemsPropertiesUpdated
// carries them.
struct BRIVANE_APP_EXPORT DBusMenuItemPropertyNames {
    int id = 0;
    QStringList names;
};

BRIVANE_APP_EXPORT QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item);
BRIVANE_APP_EXPORT const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item);
BRIVANE_APP_EXPORT QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item);
BRIVANE_APP_EXPORT const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item);
BRIVANE_APP_EXPORT QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemPropertyNames &item);
BRIVANE_APP_EXPORT const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemPropertyNames &item);

// Registers the types above with Qt D-Bus (once; a caller may call it again).
BRIVANE_APP_EXPORT void registerDBusMenuTypes();

// A flat menu of actions (separators included) offered on the session bus
// as com.canonical.dbusmenu, the menu a StatusNotifier host shows for our
// item. Entry ids are 1.. in the actions' order; 0 is the root. A click on
// an entry triggers its action from the event loop, after the call has been
// answered; a change of an action's text, enabled or visible state is sent
// as ItemsPropertiesUpdated, gathered into one signal per turn.
class BRIVANE_APP_EXPORT DBusMenu : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit DBusMenu(QList<QAction *> actions, QObject *parent = nullptr);

    [[nodiscard]] uint version() const { return 3; }
    [[nodiscard]] QString textDirection() const;
    [[nodiscard]] QString status() const { return QStringLiteral("normal"); }
    [[nodiscard]] QStringList iconThemePath() const { return {}; }

    // What a host is sent for the entry of `action` (empty for the root).
    [[nodiscard]] static QVariantMap propertiesOf(const QAction *action);

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   brivane::DBusMenuLayoutItem &layout);
    QList<brivane::DBusMenuItemProperties> GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const QList<brivane::DBusMenuItemProperties> &events, QList<int> &idErrors);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const QList<brivane::DBusMenuItemProperties> &updatedProps,
                                const QList<brivane::DBusMenuItemPropertyNames> &removedProps);
    void LayoutUpdated(uint revision, int parent);

private:
    [[nodiscard]] QAction *actionOf(int id) const;
    [[nodiscard]] static QVariantMap filtered(const QVariantMap &properties, const QStringList &names);
    void markChanged(int id);
    void sendChanges();

    QList<QPointer<QAction>> m_actions;
    QSet<int> m_changed;
    bool m_sendQueued = false;
};

} // namespace brivane

Q_DECLARE_METATYPE(brivane::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(brivane::DBusMenuItemProperties)
Q_DECLARE_METATYPE(brivane::DBusMenuItemPropertyNames)

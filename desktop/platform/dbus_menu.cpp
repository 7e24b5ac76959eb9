/*
 * Answers a menu host's D-Bus calls from a fixed list of QActions and tells it when they change.
 * The stream operators turn the three structs into D-Bus structures and back, and must be
 * registered before such a value is sent. Requests find an action by its id, build its properties
 * afresh from its present state and narrow them to the names asked for. In the other direction, an
 * action's change signal notes its id, and a queued call sends the noted entries in one signal.
 */
#include "platform/dbus_menu.h"

#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMetaObject>

#include <algorithm>

namespace brivane {

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is declared up front, so an entry without children still writes a
    // well-typed empty array of variants. Each child written into it comes back through this same
    // operator, one level deeper.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const auto &child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // The target may already hold an entry; without clearing, the children read here would be
    // added to its old ones.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // A child arrives as a variant holding the structure, still marshalled.
        const auto inner = child.variant().value<QDBusArgument>();
        DBusMenuLayoutItem childItem;
        inner >> childItem;
        item.children.append(childItem);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemPropertyNames &item)
{
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemPropertyNames &item)
{
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

void registerDBusMenuTypes()
{
    // The initialiser of a function-local static runs once, so later calls cost nothing. The lists
    // need their own registration beside their element types, since they travel as arguments
    // themselves.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
        qDBusRegisterMetaType<DBusMenuItemPropertyNames>();
        qDBusRegisterMetaType<QList<DBusMenuItemPropertyNames>>();
        return true;
    }();
    Q_UNUSED(registered);
}

DBusMenu::DBusMenu(QList<QAction *> actions, QObject *parent)
    : QObject(parent)
{
    registerDBusMenuTypes();
    for (int i = 0; i < actions.size(); ++i) {
        QAction *action = actions[i];
        m_actions.append(action);
        // Ids are the position plus one because 0 is the root. The slots are weak pointers that
        // are never removed: if the second of three actions is deleted, id 2 finds nothing and the
        // third action is still id 3.
        const int id = i + 1;
        connect(action, &QAction::changed, this, [this, id] { markChanged(id); });
    }
}

QString DBusMenu::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QVariantMap DBusMenu::propertiesOf(const QAction *action)
{
    // Null stands for the root here, whose only property tells the host that it has a submenu.
    if (!action)
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    if (action->isSeparator())
        return {{QStringLiteral("type"), QStringLiteral("separator")},
                {QStringLiteral("visible"), action->isVisible()}};
    // The protocol marks a mnemonic with '_' (as '&' does in Qt): a plain
    // underscore of the text is doubled, Qt's mnemonic marker becomes '_'.
    QString label;
    const QString text = action->text();
    // For example, "A_b && &Quit" becomes "A__b & _Quit": the underscore is doubled, the pair "&&"
    // is one literal ampersand and its second half is skipped, and the single '&' marks the Q.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'_') {
            label += QStringLiteral("__");
        } else if (c == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                label += u'&';
                ++i;
            } else {
                label += u'_';
            }
        } else {
            label += c;
        }
    }
    return {{QStringLiteral("label"), label},
            {QStringLiteral("enabled"), action->isEnabled()},
            {QStringLiteral("visible"), action->isVisible()}};
}

QAction *DBusMenu::actionOf(int id) const
{
    // Null comes back for the root, for an id out of range and for an action deleted since, so
    // callers handle 0 before they ask.
    return id >= 1 && id <= m_actions.size() ? m_actions[id - 1].data() : nullptr;
}

QVariantMap DBusMenu::filtered(const QVariantMap &properties, const QStringList &names)
{
    // An empty list of names asks for all properties; names the entry does not have are left out
    // of the answer.
    if (names.isEmpty())
        return properties;
    QVariantMap kept;
    for (const auto &name : names) {
        if (properties.contains(name))
            kept.insert(name, properties.value(name));
    }
    return kept;
}

uint DBusMenu::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                         DBusMenuLayoutItem &layout)
{
    // Qt D-Bus sends a slot's return value first and its non-const reference parameters after it,
    // so the host receives the revision and then this layout.
    layout = {};
    layout.id = parentId;
    if (parentId == 0) {
        layout.properties = filtered(propertiesOf(nullptr), propertyNames);
        // Depth 0 asks for the root alone. The menu has a single level, so any other depth, -1 for
        // unlimited included, gives the same children.
        if (recursionDepth != 0) {
            for (int id = 1; id <= m_actions.size(); ++id) {
                if (const QAction *action = actionOf(id))
                    layout.children.append({id, filtered(propertiesOf(action), propertyNames), {}});
            }
        }
    } else if (const QAction *action = actionOf(parentId)) {
        layout.properties = filtered(propertiesOf(action), propertyNames);
    }
    // The entries never move: the layout keeps its first revision.
    return 1;
}

QList<DBusMenuItemProperties> DBusMenu::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    QList<DBusMenuItemProperties> answer;
    // The answer follows the order of the ids asked for and leaves out those without an action.
    for (const int id : ids) {
        if (id == 0)
            answer.append({0, filtered(propertiesOf(nullptr), propertyNames)});
        else if (const QAction *action = actionOf(id))
            answer.append({id, filtered(propertiesOf(action), propertyNames)});
    }
    return answer;
}

QDBusVariant DBusMenu::GetProperty(int id, const QString &name)
{
    const QVariantMap properties = id == 0 ? propertiesOf(nullptr) : propertiesOf(actionOf(id));
    // A variant on the bus must hold a value, so a property that is not there is answered with an
    // empty string.
    return QDBusVariant(properties.value(name, QString()));
}

void DBusMenu::Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp)
{
    Q_UNUSED(data);
    Q_UNUSED(timestamp);
    if (eventId != QLatin1String("clicked"))
        return;
    QAction *action = actionOf(id);
    // The host may act on a state it was sent earlier, so the entry is checked as it is now.
    if (!action || action->isSeparator() || !action->isEnabled() || !action->isVisible())
        return;
    // Answered first: what the action does may open a question in the window.
    QPointer<QAction> target(action);
    // The action may be deleted or disabled before the event loop gets here, hence the weak
    // pointer and the second check. With this menu as context, the call is dropped if the menu
    // goes first.
    QMetaObject::invokeMethod(
        this,
        [target] {
            if (target && target->isEnabled())
                target->trigger();
        },
        Qt::QueuedConnection);
}

QList<int> DBusMenu::EventGroup(const QList<DBusMenuItemProperties> &events, QList<int> &idErrors)
{
    // Each event arrives here as (id, {}) only in the hosts that use this
    // call for clicks; the entries are plain commands, so a click is all.
    idErrors.clear();
    for (const auto &event : events) {
        if (actionOf(event.id))
            Event(event.id, QStringLiteral("clicked"), QDBusVariant(0), 0);
        else
            idErrors.append(event.id);
    }
    return idErrors;
}

bool DBusMenu::AboutToShow(int id)
{
    Q_UNUSED(id);
    // The entries are always up to date: nothing to fetch again.
    return false;
}

QList<int> DBusMenu::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    idErrors.clear();
    for (const int id : ids) {
        // The root is a valid id but has no action, so it is let through before the lookup.
        if (id != 0 && !actionOf(id))
            idErrors.append(id);
    }
    return {};
}

void DBusMenu::markChanged(int id)
{
    m_changed.insert(id);
    // One queued send serves all changes up to it: if entries 3, 1 and 1 again change in one turn,
    // the set holds 1 and 3 and one signal carries both.
    if (m_sendQueued)
        return;
    m_sendQueued = true;
    QMetaObject::invokeMethod(this, &DBusMenu::sendChanges, Qt::QueuedConnection);
}

void DBusMenu::sendChanges()
{
    // The flag and the set are reset before the signal goes out, so a change made while it is
    // delivered queues a new send.
    m_sendQueued = false;
    QList<int> ids(m_changed.begin(), m_changed.end());
    m_changed.clear();
    // QSet has no fixed order; sorting sends the entries in menu order.
    std::sort(ids.begin(), ids.end());
    QList<DBusMenuItemProperties> updated;
    for (const int id : ids) {
        if (const QAction *action = actionOf(id))
            updated.append({id, propertiesOf(action)});
    }
    // When the changed actions have all been deleted meanwhile, no signal is sent.
    if (!updated.isEmpty())
        Q_EMIT ItemsPropertiesUpdated(updated, {});
}

} // namespace brivane

/*
 * Offers a tray icon over D-Bus. The icon is rendered to raw pixels once; show() then exports this
 * object and its menu, claims a bus name and hands that name to the StatusNotifierWatcher. From
 * then on hosts read the properties and call the slots, and a click reaches the program as
 * activated(). show() is a coroutine, so the item can be deleted while it waits. m_shown,
 * m_objectsRegistered and m_serviceName record how far it got, and hide() goes by them.
 */
#include "platform/status_notifier_item.h"

#include "platform/dbus_menu.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QtEndian>

#include <qcoro/qcorosignal.h>

#include <memory>

Q_LOGGING_CATEGORY(lcStatusNotifier, "brivane.tray.sni")

namespace brivane {

namespace {
constexpr auto watcherPath = "/StatusNotifierWatcher";

// Waits for a reply without blocking the event loop: the watcher (or the
// host) may live in this very process, as in the tests.
QCoro::Task<QDBusMessage> replyOf(QDBusConnection bus, QDBusMessage call)
{
    // Gives up after 5000 ms. A timeout or a bus error also comes back as a message, of type
    // ErrorMessage, so callers have to check the type.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 5000));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}
} // namespace

// The order and types of the fields are the wire format, (iiay); operator>> below has to read them
// in the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierPixmap &pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

void registerStatusNotifierTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<QList<StatusNotifierPixmap>>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        return true;
    }();
    Q_UNUSED(registered);
    registerDBusMenuTypes();
}

StatusNotifierItem::StatusNotifierItem(const QString &id, const QIcon &icon, QList<QAction *> actions,
                                       QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_iconName(icon.name())
    , m_pixmaps(pixmapsOf(icon))
    , m_menu(new DBusMenu(std::move(actions), this))
    , m_bus(QDBusConnection::sessionBus())
{
    registerStatusNotifierTypes();
    // A panel restarted (or started after us) has a new watcher that knows
    // nothing of the item: tell it again.
    auto *watcher = new QDBusServiceWatcher(QLatin1String(watcherService), m_bus,
                                            QDBusServiceWatcher::WatchForRegistration, this);
    // The bus name and the exported objects outlast the old watcher, so repeating the registration
    // under the same name is enough. Before show() has succeeded there is nothing to repeat.
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (!m_shown)
            return;
        auto call = QDBusMessage::createMethodCall(QLatin1String(watcherService), QLatin1String(watcherPath),
                                                   QLatin1String(watcherService),
                                                   QStringLiteral("RegisterStatusNotifierItem"));
        call << m_serviceName;
        m_bus.send(call);
    });
}

StatusNotifierItem::~StatusNotifierItem()
{
    hide();
}

// Renders up to five sizes. The size written is the image's own, as an icon may deliver fewer
// pixels than asked for; a 16 x 16 image takes 16 * 16 * 4 = 1024 bytes.
StatusNotifierPixmaps StatusNotifierItem::pixmapsOf(const QIcon &icon)
{
    StatusNotifierPixmaps pixmaps;
    if (icon.isNull())
        return pixmaps;
    for (const int side : {16, 22, 32, 48, 64}) {
        const QImage image = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        StatusNotifierPixmap pixmap{image.width(), image.height(), {}};
        pixmap.argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto *out = reinterpret_cast<quint32 *>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            // A pixel is 0xAARRGGBB in host order; 0xFF102030 has to go out as the bytes FF 10 20
            // 30 on any machine.
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

QCoro::Task<bool> StatusNotifierItem::show()
{
    if (m_shown)
        co_return true;
    if (!m_bus.isConnected() || !m_bus.interface()
        || !m_bus.interface()->isServiceRegistered(QLatin1String(watcherService)).value())
        co_return false;
    // The item may be deleted during a co_await, so self is tested before a member is used again,
    // and bus is a copy that does not depend on the item.
    QPointer self(this);
    const QDBusConnection bus = m_bus;

    // A watcher without a host (no panel shows items) would take the item
    // and show it nowhere: then there is no tray.
    auto ask = QDBusMessage::createMethodCall(QLatin1String(watcherService), QLatin1String(watcherPath),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"));
    ask << QLatin1String(watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage hostReply = co_await replyOf(bus, ask);
    if (!self)
        co_return false;
    // Properties.Get wraps its value in a variant, hence the two steps to the bool. An error, an
    // empty reply and false all mean no host; nothing has been registered yet, so there is nothing
    // to take back.
    if (hostReply.type() != QDBusMessage::ReplyMessage || hostReply.arguments().isEmpty()
        || !hostReply.arguments().constFirst().value<QDBusVariant>().variant().toBool()) {
        qCInfo(lcStatusNotifier) << "a StatusNotifierWatcher runs, but no host shows its items";
        co_return false;
    }

    static int s_items = 0;
    // The counter is shared by the items of this process, so a second item or a second attempt
    // asks for a new name: process 4242 ends in -4242-1, then -4242-2.
    m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(++s_items);
    // Objects come first, the name second and the watcher last, because a host may read the
    // properties as soon as it hears of the item.
    m_objectsRegistered =
        m_bus.registerObject(QLatin1String(itemPath), this,
                             QDBusConnection::ExportAllProperties | QDBusConnection::ExportScriptableSlots
                                 | QDBusConnection::ExportScriptableSignals)
        && m_bus.registerObject(QLatin1String(menuPath), m_menu, QDBusConnection::ExportAllContents);
    if (!m_objectsRegistered || !m_bus.registerService(m_serviceName)) {
        qCWarning(lcStatusNotifier) << "could not offer the status icon on the session bus:"
                                    << m_bus.lastError().message();
        hide();
        co_return false;
    }

    auto call = QDBusMessage::createMethodCall(QLatin1String(watcherService), QLatin1String(watcherPath),
                                               QLatin1String(watcherService),
                                               QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    const QDBusMessage reply = co_await replyOf(bus, call);
    if (!self)
        co_return false;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcStatusNotifier) << "the StatusNotifierWatcher refused the status icon:" << reply.errorMessage();
        hide();
        co_return false;
    }
    // Set only now: until the watcher has accepted, setToolTip() sends no signal and a new watcher
    // is not told of the item.
    m_shown = true;
    co_return true;
}

// Can be called at any stage and more than once, as each step checks what was done. The protocol
// has no call to unregister; the bus name going away tells the watcher.
void StatusNotifierItem::hide()
{
    m_shown = false;
    if (m_objectsRegistered) {
        m_bus.unregisterObject(QLatin1String(itemPath));
        m_bus.unregisterObject(QLatin1String(menuPath));
        m_objectsRegistered = false;
    }
    if (!m_serviceName.isEmpty()) {
        m_bus.unregisterService(m_serviceName);
        m_serviceName.clear();
    }
}

QString StatusNotifierItem::title() const
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? m_id : name;
}

// The pixmaps go along only when the icon has no theme name. The text set by setToolTip() travels
// as the title and the body stays empty.
StatusNotifierToolTip StatusNotifierItem::toolTip() const
{
    return {m_iconName, m_iconName.isEmpty() ? m_pixmaps : StatusNotifierPixmaps{}, m_toolTip, {}};
}

void StatusNotifierItem::setToolTip(const QString &title)
{
    if (title == m_toolTip)
        return;
    m_toolTip = title;
    if (m_shown)
        Q_EMIT NewToolTip();
}

void StatusNotifierItem::showMessage(const QString &title, const QString &body)
{
    if (!m_bus.isConnected())
        return;
    auto notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The types have to match Notify's signature, hence uint(0), which replaces no earlier notice,
    // and int(-1), which leaves the duration to the server. this-> is needed because the parameter
    // title hides the method.
    notify << this->title() << uint(0) << m_iconName << title << body << QStringList() << QVariantMap() << int(-1);
    // A notice, not a question: no answer is waited for.
    m_bus.send(notify);
}

void StatusNotifierItem::Activate(int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    // activated() is not scriptable, so it stays inside the process and is not exported with the
    // protocol's signals.
    Q_EMIT activated();
}

void StatusNotifierItem::SecondaryActivate(int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    // Hosts show the exported menu themselves.
    Q_UNUSED(x);
    Q_UNUSED(y);
}

void StatusNotifierItem::Scroll(int delta, const QString &orientation)
{
    Q_UNUSED(delta);
    Q_UNUSED(orientation);
}

} // namespace brivane

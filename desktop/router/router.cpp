/*
 * Keeps the stack of open routes and ties each entry to a registry scope through its key. Opening
 * a route asks the guards, makes an entry, runs its bindings inside that scope, puts it on the
 * stack and then emits stackChanged. Leaving takes the entry off, removes its scope and answers
 * whoever waits for its result. The route table is fetched at the first lookup, and entries point
 * into it.
 */
#include "router/router.h"

#include "router/route.h"
#include "state/controller_registry.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJSEngine>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace brivane {

namespace {
// Guards may redirect to routes that have guards of their own; a table that
// redirects in a circle stops here instead of looping forever.
constexpr int maxRedirects = 8;

// Turns an entry's result callback into a signal that a coroutine can await. Being a Q_OBJECT in a
// source file, it needs the moc include at the end.
class ResultWaiter : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done(const QVariant &result);
};
} // namespace

// Cuts at the first question mark: "/edit_client?id=7" gives "/edit_client".
QString routePath(const QString &route)
{
    const qsizetype q = route.indexOf(QLatin1Char('?'));
    return q < 0 ? route : route.left(q);
}

// Values come back percent-decoded. For a repeated key the last one wins, so "?a=1&a=2" gives a =
// 2.
QMap<QString, QString> routeQuery(const QString &route)
{
    QMap<QString, QString> out;
    const qsizetype q = route.indexOf(QLatin1Char('?'));
    if (q < 0)
        return out;
    const QUrlQuery query(route.mid(q + 1));
    for (const auto &[k, v] : query.queryItems(QUrl::FullyDecoded))
        out.insert(k, v);
    return out;
}

Router::Router(QObject *parent)
    : QObject(parent)
{
}

// The first call, wherever it comes from, also installs the router as the navigation seam's
// instance. The object is held by a plain pointer, so no static destructor runs for it at exit.
Router &Router::instance()
{
    static Router *router = [] {
        auto *r = new Router();
        NavigationSeam::setInstance(r);
        return r;
    }();
    return *router;
}

Router *Router::create(QQmlEngine *, QJSEngine *)
{
    Router *r = &instance();
    // Without this the QML engine would own the object and delete it along with itself, while C++
    // code still uses it.
    QJSEngine::setObjectOwnership(r, QJSEngine::CppOwnership);
    return r;
}

// Both pointers are borrowed and must outlive their use here. Null makes the next pageFor() fetch
// the table again.
void Router::setTable(const std::vector<GetPage> *pages, const GetPage *notFound)
{
    m_pages = pages;
    m_notFound = notFound;
}

// Compares the bare path, so callers strip the query first. The result refers into the table and
// not to a temporary, which lets entries keep its address.
const GetPage &Router::pageFor(const QString &path) const
{
    if (!m_pages) {
        // First use: the table is built now, after every start-up registration.
        auto *self = const_cast<Router *>(this);
        self->setTable(&AppRouter::pages(), &AppRouter::notFound());
    }
    for (const auto &page : *m_pages) {
        if (page.name == path)
            return page;
    }
    return *m_notFound;
}

// Asks the guards again for each new target. In example mode "/settings" becomes "/restricted" in
// the first round; that page has no guards, so the second round returns it.
QString Router::resolve(const QString &route) const
{
    QString target = route;
    for (int hop = 0; hop < maxRedirects; ++hop) {
        const GetPage &page = pageFor(routePath(target));
        std::optional<QString> redirect;
        for (const auto &guard : page.middlewares) {
            redirect = guard->redirect(target);
            if (redirect)
                break;
        }
        // A guard that names the route already being asked about counts as consent, not as another
        // redirect.
        if (!redirect || *redirect == target)
            return target;
        target = *redirect;
    }
    qWarning().noquote() << "route guards keep redirecting; opening" << target;
    return target;
}

// A parameter replaces a query item of the same key: "/edit_client?id=1" with id = 7 gives
// "/edit_client?id=7". The map is walked in key order, so equal parameters give equal text, which
// the duplicate check in push() relies on.
QString composeFullName(const QString &route, const QVariantMap &parameters)
{
    if (parameters.isEmpty())
        return route;
    const qsizetype q = route.indexOf(QLatin1Char('?'));
    QUrlQuery query(q < 0 ? QString() : route.mid(q + 1));
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        query.removeAllQueryItems(it.key());
        query.addQueryItem(it.key(), it.value().toString());
    }
    return routePath(route) + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

RouteEntry Router::makeEntry(const QString &route, const QVariantMap &parameters, const QVariant &arguments)
{
    RouteEntry entry;
    // A new key for each entry, so the same route opened twice has two separate scopes.
    entry.key = ++m_nextKey;
    entry.fullName = composeFullName(route, parameters);
    entry.name = routePath(route);
    // Read back from the composed name, so items from the route text and those passed separately
    // end up in one map of strings.
    entry.parameters = routeQuery(entry.fullName);
    entry.arguments = arguments;
    entry.page = &pageFor(entry.name);
    return entry;
}

void Router::open(RouteEntry &entry)
{
    // The bindings run before the screen exists; what they register without
    // the permanent mark belongs to this route.
    auto &registry = ControllerRegistry::instance();
    registry.beginRouteScope(entry.key);
    // The binding object lives only for this statement; what remains is what it registered.
    for (const auto &factory : entry.page->bindings)
        factory()->dependencies();
    registry.endRouteScope();
}

// Expects entries in stack order, oldest first, and already off the stack. Waiting callers get an
// empty result; otherwise their coroutines would stay suspended.
void Router::removeEntries(std::vector<RouteEntry> removed)
{
    // Newest first, the order in which they would have been popped.
    std::reverse(removed.begin(), removed.end());
    for (auto &entry : removed) {
        ControllerRegistry::instance().removeRoute(entry.key);
        if (entry.onResult)
            entry.onResult(QVariant());
    }
}

void Router::start(const QString &route)
{
    replaceAll(route);
}

void Router::push(const QString &route, const QVariantMap &parameters, const QVariant &arguments)
{
    // The duplicate check compares what was asked for with the current route;
    // tapping the menu item of the page one is on changes nothing.
    if (!m_stack.empty() && composeFullName(route, parameters) == m_stack.back().fullName)
        return;
    // The guards see the route without the separate parameters; these are added afterwards, so a
    // page reached by redirect receives them too.
    RouteEntry entry = makeEntry(resolve(route), parameters, arguments);
    // The controllers must exist before stackChanged makes listeners look at the new entry.
    open(entry);
    m_stack.push_back(std::move(entry));
    Q_EMIT stackChanged();
}

// The arguments are taken by value because the coroutine still exists after the caller's
// temporaries are gone.
QCoro::Task<QVariant> Router::pushForResult(QString route, QVariantMap parameters, QVariant arguments)
{
    const std::size_t before = m_stack.size();
    const quint64 keyBefore = currentKey();
    push(route, parameters, arguments);
    // Same size and same top key mean push() dropped a duplicate. Waiting would then hang a
    // callback on the page that was already open, so an empty result is returned at once.
    if (m_stack.size() == before && currentKey() == keyBefore)
        co_return QVariant();
    auto waiter = std::make_shared<ResultWaiter>();
    m_stack.back().onResult = [waiter](const QVariant &result) { Q_EMIT waiter->done(result); };
    const QVariant result = co_await qCoro(waiter.get(), &ResultWaiter::done);
    co_return result;
}

void Router::replaceAll(const QString &route, const QVariantMap &parameters)
{
    // The guards are asked while the old routes and their controllers still exist.
    const QString target = resolve(route);
    // What leaves goes first, so a route entered again gets fresh controllers
    // instead of ones about to be deleted with the old route.
    std::vector<RouteEntry> removed = std::move(m_stack);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    m_stack.clear();
    removeEntries(std::move(removed));
    RouteEntry entry = makeEntry(target, parameters, {});
    open(entry);
    m_stack.push_back(std::move(entry));
    Q_EMIT stackChanged();
}

// Unlike push(), this has no duplicate check: replacing a route by itself gives it a new key and
// fresh controllers. On an empty stack it simply opens the route.
void Router::replaceCurrent(const QString &route, const QVariantMap &parameters)
{
    const QString target = resolve(route);
    if (!m_stack.empty()) {
        std::vector<RouteEntry> removed;
        removed.push_back(std::move(m_stack.back()));
        m_stack.pop_back();
        removeEntries(std::move(removed));
    }
    RouteEntry entry = makeEntry(target, parameters, {});
    open(entry);
    m_stack.push_back(std::move(entry));
    Q_EMIT stackChanged();
}

// The route named by untilRoute stays, and if it is not on the stack everything goes. From
// dashboard, list, create, going until dashboard and opening detail leaves dashboard, detail.
void Router::pushUntil(const QString &route, const QString &untilRoute, const QVariantMap &parameters)
{
    const QString target = resolve(route);
    std::vector<RouteEntry> removed;
    while (!m_stack.empty() && m_stack.back().name != routePath(untilRoute)) {
        // Inserted at the front to restore stack order, which removeEntries() then reverses.
        removed.insert(removed.begin(), std::move(m_stack.back()));
        m_stack.pop_back();
    }
    removeEntries(std::move(removed));
    RouteEntry entry = makeEntry(target, parameters, {});
    open(entry);
    m_stack.push_back(std::move(entry));
    Q_EMIT stackChanged();
}

void Router::back(const QVariant &result)
{
    // An overlay that closes uses up this step, and the result passed in is not delivered.
    if (m_closeOverlay && m_closeOverlay())
        return;
    // The last route is never popped here; clear() is the way to empty the stack.
    if (m_stack.size() <= 1)
        return;
    RouteEntry entry = std::move(m_stack.back());
    m_stack.pop_back();
    ControllerRegistry::instance().removeRoute(entry.key);
    Q_EMIT stackChanged();
    // Called last, so a coroutine resumed by it already finds the shorter stack. The entry was
    // moved into a local, which keeps the callback alive during the call.
    if (entry.onResult)
        entry.onResult(result);
}

void Router::clear()
{
    std::vector<RouteEntry> removed = std::move(m_stack);
    m_stack.clear();
    removeEntries(std::move(removed));
    Q_EMIT stackChanged();
}

QString Router::currentRoute() const
{
    return m_stack.empty() ? QString() : m_stack.back().fullName;
}

QString Router::currentPath() const
{
    return m_stack.empty() ? QString() : m_stack.back().name;
}

QStringList Router::routes() const
{
    QStringList out;
    for (const auto &e : m_stack)
        out.append(e.fullName);
    return out;
}

// Hands the stack to views as plain maps, bottom first. The key tells two entries of the same
// route apart.
QVariantList Router::viewEntries() const
{
    QVariantList out;
    for (const auto &e : m_stack) {
        QVariantMap params;
        for (auto it = e.parameters.begin(); it != e.parameters.end(); ++it)
            params.insert(it.key(), it.value());
        out.append(QVariantMap{
            {QStringLiteral("key"), QVariant::fromValue(e.key)},
            {QStringLiteral("name"), e.name},
            {QStringLiteral("fullName"), e.fullName},
            {QStringLiteral("screen"), e.page->screen},
            {QStringLiteral("parameters"), params},
            {QStringLiteral("arguments"), e.arguments},
            {QStringLiteral("fullscreenDialog"), e.page->fullscreenDialog},
        });
    }
    return out;
}

// Gives an empty map for a key that is not on the stack, for example after its route has been
// left.
QVariantMap Router::parametersOf(quint64 key) const
{
    QVariantMap params;
    for (const auto &e : m_stack) {
        if (e.key != key)
            continue;
        for (auto it = e.parameters.begin(); it != e.parameters.end(); ++it)
            params.insert(it.key(), it.value());
    }
    return params;
}

// Lets code that runs after the bindings register controllers that still belong to the given route
// and leave with it.
void Router::runInRouteScope(quint64 key, const std::function<void()> &fn)
{
    auto &registry = ControllerRegistry::instance();
    registry.beginRouteScope(key);
    fn();
    registry.endRouteScope();
}

} // namespace brivane

#include "router.moc"

#pragma once

#include "global_components/dialog_presenter.h"
#include "router/get_page.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

#include <functional>
#include <vector>

namespace brivane {

// One route on the stack.
struct RouteEntry {
    quint64 key = 0;          // unique per opening; owns the route's controllers
    QString name;             // path part, matched against the route table
    QString fullName;         // as requested, query part included
    QMap<QString, QString> parameters;
    QVariant arguments;
    const GetPage *page = nullptr;
    std::function<void(const QVariant &)> onResult;
};

// Owns the route stack. Every navigation rule lives here and runs without a
// window: a request asks the route's guards, removes what leaves the stack
// (deleting the controllers those routes registered), runs the bindings of
// the route that opens inside its registry scope, and only then tells the
// view, whose StackView mirrors the stack.
class Router : public QObject, public NavigationSeam
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY stackChanged)
    Q_PROPERTY(QStringList routes READ routes NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)

public:
    static Router &instance();
    static Router *create(QQmlEngine *, QJSEngine *);

    // The table the router resolves names against (AppRouter by default).
    void setTable(const std::vector<GetPage> *pages, const GetPage *notFound);

    // Opens `route` as the only route (the initial route of the root view).
    void start(const QString &route);

    // Puts the route on top; does nothing when the requested name equals the
    // current route's name. Parameters may come in the map or as the name's
    // query part ("/client_detail?client_id=5").
    Q_INVOKABLE void push(const QString &route, const QVariantMap &parameters = {},
                          const QVariant &arguments = {});
    // Same, completing with the value the route is closed with (null when it
    // is removed without one). Completes at once with null when the push is a
    // no-op.
    QCoro::Task<QVariant> pushForResult(QString route, QVariantMap parameters = {}, QVariant arguments = {});
    // Removes every route and opens `route`.
    Q_INVOKABLE void replaceAll(const QString &route, const QVariantMap &parameters = {});
    // Closes the top route and opens `route` in its place.
    Q_INVOKABLE void replaceCurrent(const QString &route, const QVariantMap &parameters = {});
    // Opens `route`, removing routes below it until one named `untilRoute`.
    Q_INVOKABLE void pushUntil(const QString &route, const QString &untilRoute, const QVariantMap &parameters = {});
    // Closes the open dialog when there is one, otherwise the top route
    // (never the last one), handing `result` to whoever waits for it.
    Q_INVOKABLE void back(const QVariant &result = {});

    // NavigationSeam: the pushes dialogs ask for.
    void pushNamed(const QString &route) override { push(route); }

    [[nodiscard]] QString currentRoute() const;
    [[nodiscard]] QString currentPath() const;
    [[nodiscard]] QStringList routes() const;
    [[nodiscard]] int depth() const { return static_cast<int>(m_stack.size()); }
    [[nodiscard]] const std::vector<RouteEntry> &stack() const { return m_stack; }
    [[nodiscard]] quint64 currentKey() const { return m_stack.empty() ? 0 : m_stack.back().key; }

    // What the view needs to build the screen of a route.
    Q_INVOKABLE [[nodiscard]] QVariantList viewEntries() const;
    Q_INVOKABLE [[nodiscard]] QVariantMap parametersOf(quint64 key) const;

    // Runs `fn` as if it were part of the bindings of the route `key`:
    // non-permanent registrations made inside belong to that route.
    void runInRouteScope(quint64 key, const std::function<void()> &fn);

    // Lets "go back" close an overlay (dialog, sheet) first; the hook returns
    // true when it closed one.
    void setOverlayCloser(std::function<bool()> closer) { m_closeOverlay = std::move(closer); }

    // Resolves guards: the route that a request for `route` finally opens.
    [[nodiscard]] QString resolve(const QString &route) const;

    // Empties the stack, deleting route-owned controllers (tests, shutdown).
    void clear();

Q_SIGNALS:
    void stackChanged();

private:
    explicit Router(QObject *parent = nullptr);

    [[nodiscard]] const GetPage &pageFor(const QString &path) const;
    RouteEntry makeEntry(const QString &route, const QVariantMap &parameters, const QVariant &arguments);
    void open(RouteEntry &entry);
    void removeEntries(std::vector<RouteEntry> removed);

    std::vector<RouteEntry> m_stack;
    const std::vector<GetPage> *m_pages = nullptr;
    const GetPage *m_notFound = nullptr;
    std::function<bool()> m_closeOverlay;
    quint64 m_nextKey = 0;
};

// Splits "/path?a=1&b=2" into its path and parameters.
[[nodiscard]] QString routePath(const QString &route);
[[nodiscard]] QMap<QString, QString> routeQuery(const QString &route);
// The name a route is known by once the parameters joined its query part.
[[nodiscard]] QString composeFullName(const QString &route, const QVariantMap &parameters);

} // namespace brivane

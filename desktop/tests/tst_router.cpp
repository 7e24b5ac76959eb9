// Navigation rules without a window: the route table, the stack operations,
// guards, results, and the lifetime of route-owned controllers.

#include "controllers/controllers_bridge.h"
#include "controllers/navigation_menu_controller.h"
#include "data_controllers/bindings/auth_binding.h"
#include "data_controllers/core_auth_controller.h"
#include "fake_platform.h"
#include "recording_presenter.h"
#include "router/route.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace brivane;

namespace {

// Kept level with RouteOwned's constructor and destructor. init() zeroes it after the registry
// reset, so an instance left by an earlier test is already destroyed and cannot push the count
// below zero later.
int g_alive = 0;

// A controller a route registers; counts its living instances.
class RouteOwned : public Controller
{
    Q_OBJECT
public:
    RouteOwned() { ++g_alive; }
    ~RouteOwned() override { --g_alive; }
};

// Registered without an instance, so a test can tell "registered" from "built".
class LazyOwned : public Controller
{
    Q_OBJECT
};

// Registered with the permanent mark, to contrast with RouteOwned and LazyOwned when their shared
// route goes.
class Permanent : public Controller
{
    Q_OBJECT
};

class RouteOwnedBinding : public Binding
{
public:
    // The instance is made here, before anyone looks it up, so g_alive reads 1 as soon as "/owned"
    // has been entered.
    void dependencies() override { Get::put<RouteOwned>(std::make_unique<RouteOwned>()); }
};

class LazyBinding : public Binding
{
public:
    void dependencies() override { Get::lazyPut<LazyOwned>(); }
};

class PermanentTestBinding : public Binding
{
public:
    // The second argument, true, is the permanent mark that keeps the controller registered once
    // "/owned" has left the stack.
    void dependencies() override { Get::put<Permanent>(std::make_unique<Permanent>(), true); }
};

// Redirects while `on` is set.
class FlagGuard : public RouteMiddleware
{
public:
    // Read inside redirect(), so a test may flip it between two navigations without rebuilding the
    // table.
    bool on = false;
    std::optional<QString> redirect(const QString &) override
    {
        // The spelled-out optional is needed: a plain QString and std::nullopt have no common type
        // for ?:. An empty result lets the navigation go on to the page asked for.
        return on ? std::optional<QString>(QStringLiteral("/b")) : std::nullopt;
    }
};

} // namespace

class TestRouter : public QObject
{
    Q_OBJECT

    testing::FakePlatform platform;
    // setTable() takes the addresses of this table and of notFound, and stack entries point at
    // pages. Both are therefore members that outlive each test body, and the stack must be empty
    // before they are assigned again.
    std::vector<GetPage> pages;
    GetPage notFound;
    // Shared by the "/guarded" page and the tests, so both see the same flag.
    std::shared_ptr<FlagGuard> guard = std::make_shared<FlagGuard>();

    Router &router() { return Router::instance(); }

    // Call this with an empty stack, as init() does. Assigning the vector destroys the previous
    // pages, and a route still on the stack would point at one of them.
    void useTestTable()
    {
        notFound = GetPage{QStringLiteral("/not-found"), QStringLiteral("nf.qml"), {}, {}, false};
        pages = {
            notFound,
            GetPage{QStringLiteral("/a"), QStringLiteral("a.qml"), {}, {}, false},
            GetPage{QStringLiteral("/b"), QStringLiteral("b.qml"), {}, {}, false},
            GetPage{QStringLiteral("/owned"), QStringLiteral("o.qml"),
                    {GetPage::binding<RouteOwnedBinding>(), GetPage::binding<LazyBinding>(),
                     GetPage::binding<PermanentTestBinding>()},
                    {}, false},
            GetPage{QStringLiteral("/guarded"), QStringLiteral("g.qml"), {}, {guard}, false},
        };
        router().setTable(&pages, &notFound);
    }

private Q_SLOTS:
    // Runs once, before the first init(). English is set here because a later test compares a menu
    // label with the literal "Dashboard"; waitFor() runs the event loop until the switch has
    // finished.
    void initTestCase()
    {
        platform.install();
        QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en")));
    }

    // The order matters. The stack is emptied first, so routes let go of their controllers while
    // the registry still knows them; the table is replaced once no route refers to it, and the
    // counter is zeroed last.
    void init()
    {
        router().clear();
        ControllerRegistry::instance().reset();
        // The dialog test installs a closer that captures one of its locals by reference. It must
        // be gone before another test calls back().
        router().setOverlayCloser({});
        guard->on = false;
        useTestTable();
        g_alive = 0;
    }

    // Qt Test calls this after a failed test too, so routes and controllers from a test that
    // stopped halfway do not stay behind.
    void cleanup()
    {
        router().clear();
        ControllerRegistry::instance().reset();
    }

    // Uses the application's own table: rebuild() takes the place of the test table that init()
    // installed, and the next init() puts that back.
    void unknownNameOpensTheNotFoundPage()
    {
        Get::put<CoreAuthController>(std::make_unique<CoreAuthController>(), true);
        AppRouter::rebuild();
        router().start(QStringLiteral("/auth"));
        router().push(QStringLiteral("/no_such_page"));
        QCOMPARE(router().depth(), 2);
        // Compares addresses, so the entry must refer to the application's not-found page itself,
        // not to an equal copy such as this class's notFound.
        QCOMPARE(router().stack().back().page, &AppRouter::notFound());
        QVERIFY(router().viewEntries().back().toMap().value("screen").toString().endsWith("NotFoundView.qml"));
    }

    // Each row builds `start`, applies `op` with `route` and expects the whole stack, bottom
    // first. "pushUntil" carries its stop name after a colon, and the "back" rows leave `route`
    // empty because it is not read.
    void stackOperations_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("push") << QStringList{"/a"} << "push" << "/b" << QStringList{"/a", "/b"};
        QTest::newRow("push of the current name does nothing")
            << QStringList{"/a", "/b"} << "push" << "/b" << QStringList{"/a", "/b"};
        // The comparison with the current route includes the query: "/b?x=1" and "/b?x=2" share a
        // path but count as two routes, so the stack grows to three.
        QTest::newRow("push of the same path with other parameters")
            << QStringList{"/a", "/b?x=1"} << "push" << "/b?x=2" << QStringList{"/a", "/b?x=1", "/b?x=2"};
        QTest::newRow("replace the whole stack")
            << QStringList{"/a", "/b", "/a"} << "replaceAll" << "/b" << QStringList{"/b"};
        // The new name is not compared with the route beneath, so replacing "/b" over "/a" leaves
        // "/a" twice.
        QTest::newRow("replace the current route")
            << QStringList{"/a", "/b"} << "replaceCurrent" << "/a" << QStringList{"/a", "/a"};
        // "/guarded" and "/owned" come off the top, "/b" is found and stays, then "/a" goes on it.
        // The guard is off here, so "/guarded" can be part of the start.
        QTest::newRow("push until a named route")
            << QStringList{"/a", "/b", "/owned", "/guarded"} << "pushUntil:/b" << "/a" << QStringList{"/a", "/b", "/a"};
        QTest::newRow("push until a name not on the stack empties it")
            << QStringList{"/a", "/b"} << "pushUntil:/nowhere" << "/owned" << QStringList{"/owned"};
        QTest::newRow("back") << QStringList{"/a", "/b"} << "back" << "" << QStringList{"/a"};
        QTest::newRow("back never closes the last route") << QStringList{"/a"} << "back" << "" << QStringList{"/a"};
    }

    void stackOperations()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, op);
        QFETCH(QString, route);
        QFETCH(QStringList, expected);

        router().start(start.first());
        // The first name went in through start(), so this begins at 1 and does nothing for a stack
        // of one.
        for (qsizetype i = 1; i < start.size(); ++i)
            router().push(start[i]);
        // Checks the starting stack by itself, so a failing push is not blamed on the operation
        // under test. A row must not start with the same name twice in a row, as push() would drop
        // the second.
        QCOMPARE(router().routes(), start);

        // The prefix "pushUntil:" is ten characters long, so mid(10) of "pushUntil:/b" yields
        // "/b".
        if (op == "push")
            router().push(route);
        else if (op == "replaceAll")
            router().replaceAll(route);
        else if (op == "replaceCurrent")
            router().replaceCurrent(route);
        else if (op.startsWith("pushUntil:"))
            router().pushUntil(route, op.mid(10));
        else if (op == "back")
            router().back();
        QCOMPARE(router().routes(), expected);
    }

    // Both ways of passing parameters end in the same form: "/b" with client_id 42 in the map
    // becomes the route "/b?client_id=42", while the path stays "/b".
    void parametersComeFromTheMapOrTheQuery()
    {
        router().start(QStringLiteral("/a"));
        router().push(QStringLiteral("/b"), {{QStringLiteral("client_id"), QStringLiteral("42")}});
        QCOMPARE(router().currentPath(), QStringLiteral("/b"));
        QCOMPARE(router().currentRoute(), QStringLiteral("/b?client_id=42"));
        QCOMPARE(router().stack().back().parameters.value(QStringLiteral("client_id")), QStringLiteral("42"));
        // The same request again is the current route: nothing happens.
        router().push(QStringLiteral("/b?client_id=42"));
        QCOMPARE(router().depth(), 2);

        router().push(QStringLiteral("/owned?project_id=7&tab=logs"));
        // Parameters are looked up by the key of the stack entry, and values out of a query stay
        // strings: "7", not the number 7.
        QCOMPARE(router().parametersOf(router().currentKey()),
                 (QVariantMap{{QStringLiteral("project_id"), QStringLiteral("7")}, {QStringLiteral("tab"), QStringLiteral("logs")}}));
    }

    void routeOwnedControllersDieWithTheirRoute()
    {
        auto &registry = ControllerRegistry::instance();
        router().start(QStringLiteral("/a"));
        router().push(QStringLiteral("/owned"));
        QCOMPARE(g_alive, 1);
        QVERIFY(registry.isRegistered<LazyOwned>());
        QVERIFY(!registry.isPrepared<LazyOwned>()); // built at first lookup only
        // This lookup builds the lazy controller, so back() has a living object to remove and not
        // just a registration.
        QVERIFY(Get::find<LazyOwned>());

        router().back();
        QCOMPARE(g_alive, 0);
        QVERIFY(!registry.isRegistered<RouteOwned>());
        QVERIFY(!registry.isRegistered<LazyOwned>());
        QVERIFY(registry.isRegistered<Permanent>()); // the permanent mark outlives the route

        // Entering again builds fresh ones.
        router().push(QStringLiteral("/owned"));
        QCOMPARE(g_alive, 1);
    }

    void reenteringARouteByReplacementGivesFreshControllers()
    {
        router().start(QStringLiteral("/owned"));
        RouteOwned *first = Get::find<RouteOwned>();
        QVERIFY(first);
        // A QPointer turns null when its object is deleted. Comparing raw addresses would not do,
        // since the new controller may be allocated where the old one was.
        QPointer<RouteOwned> watch(first);
        router().replaceAll(QStringLiteral("/owned"));
        QVERIFY(watch.isNull());
        QVERIFY(Get::find<RouteOwned>());
        // Old and new route register the same type, so removing the old one must not take the new
        // controller with it. One living instance shows that the first died and the second stayed.
        QCOMPARE(g_alive, 1);

        // Replacing the current route and pushing until also remove what left.
        router().replaceCurrent(QStringLiteral("/a"));
        QCOMPARE(g_alive, 0);
        router().push(QStringLiteral("/owned"));
        router().push(QStringLiteral("/b"));
        // From "/a", "/owned", "/b" this removes "/b" and "/owned", stops at "/a" and puts a new
        // "/b" on top, so the controller of the buried "/owned" has to go as well.
        router().pushUntil(QStringLiteral("/b"), QStringLiteral("/a"));
        QCOMPARE(router().routes(), (QStringList{"/a", "/b"}));
        QCOMPARE(g_alive, 0);
    }

    // The same guard object answers differently from one navigation to the next, so its answer may
    // not be stored with the table. The last step shows that replaceAll() asks it too, not just
    // push().
    void guardsRedirectWhenAskedAndReadTheirStateThen()
    {
        router().start(QStringLiteral("/a"));
        guard->on = true;
        router().push(QStringLiteral("/guarded"));
        QCOMPARE(router().currentRoute(), QStringLiteral("/b"));
        guard->on = false;
        router().push(QStringLiteral("/guarded"));
        QCOMPARE(router().currentRoute(), QStringLiteral("/guarded"));
        guard->on = true;
        router().replaceAll(QStringLiteral("/guarded"));
        QCOMPARE(router().routes(), QStringList{"/b"});
    }

    void settingsInExampleModeOpensTheRestrictedScreen()
    {
        // The registry owns the controller; the returned pointer serves to switch the mode during
        // the test.
        auto *auth = Get::put<CoreAuthController>(std::make_unique<CoreAuthController>(), true);
        AppRouter::rebuild();
        router().start(QStringLiteral("/dashboard"));
        auth->exampleModeToggle();
        router().push(QStringLiteral("/settings"));
        QCOMPARE(router().currentRoute(), QStringLiteral("/restricted"));
        QVERIFY(router().stack().back().page->fullscreenDialog);
        router().back();
        auth->exampleModeOff();
        router().push(QStringLiteral("/settings"));
        QCOMPARE(router().currentRoute(), QStringLiteral("/settings"));
    }

    void backHandsTheResultToTheWaitingPush()
    {
        router().start(QStringLiteral("/a"));
        QVariant received = QStringLiteral("untouched");
        bool done = false;
        // The coroutine works on the lambda's captures after it suspends, so the lambda needs a
        // name and must live, with `received` and `done`, until the coroutine has finished.
        auto waiter = [&]() -> QCoro::Task<void> {
            received = co_await router().pushForResult(QStringLiteral("/b"));
            done = true;
        };
        // Not awaited on purpose: the call runs up to the co_await, with "/b" already pushed, and
        // returns here while the coroutine waits.
        waiter();
        QCOMPARE(router().currentRoute(), QStringLiteral("/b"));
        QVERIFY(!done);
        router().back(QStringLiteral("picked"));
        QTRY_VERIFY(done);
        QCOMPARE(received.toString(), QStringLiteral("picked"));

        // A route removed without going back yields no result.
        done = false;
        waiter();
        router().replaceAll(QStringLiteral("/a"));
        QTRY_VERIFY(done);
        // `received` still held "picked" from the first round, so an invalid value proves that the
        // second wait ended with an empty result.
        QVERIFY(!received.isValid());
    }

    void goingBackClosesAnOpenDialogFirst()
    {
        int open = 1;
        // The closer returns true when it has closed something, and back() then leaves the stack
        // alone. With one dialog open the first back() takes `open` from 1 to 0; the second gets
        // false and removes "/b".
        router().setOverlayCloser([&open] {
            if (open == 0)
                return false;
            --open;
            return true;
        });
        router().start(QStringLiteral("/a"));
        router().push(QStringLiteral("/b"));
        router().back();
        QCOMPARE(router().currentRoute(), QStringLiteral("/b"));
        router().back();
        QCOMPARE(router().currentRoute(), QStringLiteral("/a"));
    }

    // "/b" has no bindings in the table, so the controller is made on request and tied to the
    // route key given to the bridge. It must still go with that route.
    void navigationMenuControllerBelongsToThePageItAppearedOn()
    {
        ControllersBridge bridge;
        router().start(QStringLiteral("/a"));
        router().push(QStringLiteral("/b"));
        NavigationMenuController *menu = bridge.navigationMenu(router().currentKey());
        QVERIFY(menu);
        // A second menu building on the same page keeps the registered one.
        QCOMPARE(bridge.navigationMenu(router().currentKey()), menu);
        QPointer<NavigationMenuController> watch(menu);
        router().back();
        QVERIFY(watch.isNull());
    }

    void navigationMenuTapsPushAndHighlightFollowsTheRoute()
    {
        Get::put<CoreAuthController>(std::make_unique<CoreAuthController>(), true);
        AppRouter::rebuild();
        router().start(QStringLiteral("/dashboard"));
        ControllersBridge bridge;
        NavigationMenuController *menu = bridge.navigationMenu(router().currentKey());
        QCOMPARE(menu->items().size(), 6);
        QCOMPARE(menu->items().at(0).toMap().value("label").toString(), QStringLiteral("Dashboard"));
        QCOMPARE(menu->selectedIndexFor(router().currentPath()), 0);
        // A path without a menu item gives -1, which highlights nothing.
        QCOMPARE(menu->selectedIndexFor(QStringLiteral("/client_detail")), -1);

        menu->onTap(1);
        QCOMPARE(router().routes(), (QStringList{"/dashboard", "/client_list"}));
        QCOMPARE(menu->index(), 1);
        menu->onTap(2);
        QCOMPARE(router().depth(), 3);
        menu->onTap(2); // the item of the current route changes nothing
        QCOMPARE(router().depth(), 3);
        QCOMPARE(menu->selectedIndexFor(router().currentPath()), 2);

        // A language switch made while the menu shows re-labels it.
        QSignalSpy relabelled(menu, &NavigationMenuController::itemsChanged);
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        QCOMPARE(relabelled.size(), 1);
        QCOMPARE(menu->items().at(2).toMap().value("label").toString(), allTranslations().text(QStringLiteral("projects")));
        // Needed beside the check above, which would also hold if the Turkish table returned the
        // English word.
        QVERIFY(menu->items().at(2).toMap().value("label").toString() != QStringLiteral("Projects"));
        // The translations object is shared by the whole program, so English is put back for
        // whatever runs next.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
    }
};

// No GUI application is created, but there is an event loop, which QTRY_ checks and
// QCoro::waitFor() need.
QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"

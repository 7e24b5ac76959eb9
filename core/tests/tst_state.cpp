/*
 * Checks the controller registry, the change test for held values and the logging of failed
 * background tasks. Small controllers write their lifecycle steps into a shared event list, and
 * the tests compare it to see what happened and in which order. Route tests open a scope, let a
 * binding register controllers, close the scope and later remove the route, which must close what
 * was registered in between. The registry and the event list are global, so both are emptied
 * before each test.
 */
#include "helpers/detach.h"
#include "state/binding.h"
#include "state/controller_registry.h"
#include "state/observable.h"

#include <QCoroTimer>
#include <QStringList>
#include <QTimer>

#include <stdexcept>
#include <QTest>

using namespace brivane;

namespace {
QStringList g_events;

// Logs its constructor apart from onInit, so a test can tell an instance that was merely built
// from one the registry took in.
class AController : public Controller
{
    Q_OBJECT
public:
    AController() { g_events << QStringLiteral("A built"); }
    void onInit() override { g_events << QStringLiteral("A init"); }
    void onClose() override { g_events << QStringLiteral("A close"); }
};

// Looks another controller up while it initialises, as data controllers do.
class BController : public Controller
{
    Q_OBJECT
public:
    void onInit() override
    {
        g_events << (Get::find<AController>() ? QStringLiteral("B init sees A") : QStringLiteral("B init alone"));
    }
    void onClose() override { g_events << QStringLiteral("B close"); }
};

class CController : public Controller
{
    Q_OBJECT
public:
    void onClose() override { g_events << QStringLiteral("C close"); }
};

class RouteBinding : public Binding
{
public:
    void dependencies() override
    {
        // B is built here and now, while C is only announced and gets built at the first find.
        Get::put(std::make_unique<BController>());
        Get::lazyPut<CController>();
    }
};
} // namespace

class TestState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The registry goes first, so that anything logged while it is emptied is wiped by the
        // clear and does not reach the next test.
        ControllerRegistry::instance().reset();
        g_events.clear();
    }

    void assignIfDifferentNotifiesOnlyOnChange()
    {
        QString held = QStringLiteral("a");
        QVERIFY(!assignIfDifferent(held, QStringLiteral("a")));
        QVERIFY(assignIfDifferent(held, QStringLiteral("b")));
        QCOMPARE(held, QStringLiteral("b"));

        // A freshly built record is a change even with equal content.
        auto first = std::make_shared<QString>(QStringLiteral("same"));
        // Shared pointers compare by address, not by content. Going from a record to null counts
        // as a change; null to null does not.
        std::shared_ptr<QString> slot = first;
        QVERIFY(!assignIfDifferent(slot, first));
        QVERIFY(assignIfDifferent(slot, std::make_shared<QString>(QStringLiteral("same"))));
        QVERIFY(assignIfDifferent(slot, std::shared_ptr<QString>()));
        QVERIFY(!assignIfDifferent(slot, std::shared_ptr<QString>()));
    }

    void putBuildsAtOnceAndKeepsTheFirstInstance()
    {
        auto *first = Get::put(std::make_unique<AController>(), true);
        QCOMPARE(g_events, (QStringList{QStringLiteral("A built"), QStringLiteral("A init")}));
        // The registered instance comes back instead of the new one, so callers have to use the
        // returned pointer.
        auto *second = Get::put(std::make_unique<AController>(), true);
        QCOMPARE(second, first);
        QCOMPARE(Get::find<AController>(), first);
        // The second instance was built by the caller but never initialised.
        QCOMPARE(g_events.count(QStringLiteral("A init")), 1);
    }

    void lazyPutBuildsAtFirstFind()
    {
        Get::lazyPut<AController>();
        QVERIFY(g_events.isEmpty());
        QVERIFY(ControllerRegistry::instance().isRegistered<AController>());
        QVERIFY(!ControllerRegistry::instance().isPrepared<AController>());
        auto *a = Get::find<AController>();
        QVERIFY(a);
        QCOMPARE(Get::find<AController>(), a);
        QCOMPARE(g_events, (QStringList{QStringLiteral("A built"), QStringLiteral("A init")}));
    }

    void findOfUnknownTypeIsNull() { QVERIFY(!Get::find<CController>()); }

    void routeOwnsWhatItsBindingsRegistered()
    {
        auto &registry = ControllerRegistry::instance();
        Get::put(std::make_unique<AController>(), true);
        registry.beginRouteScope(7);
        RouteBinding().dependencies();
        registry.endRouteScope();
        // C is built after the scope has ended and still belongs to route 7, so registration
        // decides the owner, not the first find.
        QVERIFY(Get::find<CController>());
        QCOMPARE(g_events.last(), QStringLiteral("B init sees A"));

        g_events.clear();
        registry.removeRoute(7);
        // Newest first, permanent controllers untouched.
        QCOMPARE(g_events, (QStringList{QStringLiteral("C close"), QStringLiteral("B close")}));
        QVERIFY(!registry.isRegistered<BController>());
        QVERIFY(!registry.isRegistered<CController>());
        QVERIFY(registry.isRegistered<AController>());

        // Entering the route again gives fresh instances.
        registry.beginRouteScope(8);
        RouteBinding().dependencies();
        registry.endRouteScope();
        QVERIFY(Get::find<BController>());
    }

    void reRegistrationByARouteDoesNotTakeOwnership()
    {
        auto &registry = ControllerRegistry::instance();
        auto *startUp = Get::put(std::make_unique<BController>()); // not permanent, no route
        registry.beginRouteScope(3);
        QCOMPARE(Get::put(std::make_unique<BController>()), startUp);
        registry.endRouteScope();
        registry.removeRoute(3);
        QCOMPARE(Get::find<BController>(), startUp);
    }

    void permanentSurvivesRouteRemoval()
    {
        auto &registry = ControllerRegistry::instance();
        registry.beginRouteScope(5);
        Get::put(std::make_unique<AController>(), true);
        registry.endRouteScope();
        registry.removeRoute(5);
        QVERIFY(Get::find<AController>());
        // Without force, remove leaves a permanent controller in place and returns false.
        QVERIFY(!registry.remove<AController>());
        QVERIFY(registry.remove<AController>(/*force=*/true));
        QCOMPARE(g_events.last(), QStringLiteral("A close"));
    }

    // A started task nobody waits for still reports its failure: under
    // "brivane.tasks", with what it was doing; one that completes says nothing.
    void detachedTaskFailureIsLogged()
    {
        // A lambda converts to the plain function pointer needed here only without captures, so
        // the list is static to be reachable. It is cleared because it outlives the call.
        static QStringList lines;
        lines.clear();
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            lines << QString::fromLatin1(context.category ? context.category : "") + QLatin1String(": ") + text;
        });
        QTimer later;
        later.setSingleShot(true);
        // A zero timeout fires once the event loop runs, so the failure comes after detach has
        // returned and cannot reach the caller as an exception.
        later.start(0);
        // The timer is a parameter because a coroutine keeps its parameters in its own frame,
        // while captures belong to the lambda object.
        auto failing = [](QTimer *timer) -> QCoro::Task<bool> {
            co_await timer;
            throw std::runtime_error("disk full");
        };
        detach(failing(&later), "saving the draft");
        detach([]() -> QCoro::Task<void> { co_return; }(), "a task that completes");
        // Runs the event loop until the failure has been logged; a line from the completed task
        // would make the count two.
        QTRY_COMPARE(lines.size(), 1);
        qInstallMessageHandler(previous);
        QCOMPARE(lines.first(), QStringLiteral("brivane.tasks: saving the draft failed: disk full"));
    }
};

QTEST_GUILESS_MAIN(TestState)
#include "tst_state.moc"

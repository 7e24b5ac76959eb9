/*
 * Hands controllers to QML as pointers that the script engine may not delete. The permanent
 * controllers are looked up again at each property read, and null is passed on when there is none,
 * so nothing is cached here. Page getters go through forRoute, which creates a missing controller
 * inside a route's scope, while the sync indicator is created as permanent. Whatever the source,
 * the pointer passes through keptByCpp on its way out.
 */
#include "controllers/controllers_bridge.h"

#include "controllers/bindings/mobile_start_up_bindings.h"
#include "data_controllers/billing_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/config_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/feature_suggestion_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "controllers/sync_indicator_controller.h"
#include "router/router.h"
#include "state/controller_registry.h"

#include <QJSEngine>

namespace brivane {

namespace {
// The registry owns every controller; QML must never collect one.
template<typename T>
T *keptByCpp(T *controller)
{
    // Qt lets the engine take ownership of a parentless QObject returned from an invokable method
    // unless ownership was set explicitly, so the mark is made before the pointer leaves. A null
    // lookup result is returned unchanged.
    if (controller)
        QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}
} // namespace

ControllersBridge::ControllersBridge(QObject *parent)
    : QObject(parent)
{
}

template<typename T>
T *ControllersBridge::forRoute(quint64 routeKey)
{
    auto &registry = ControllerRegistry::instance();
    // The search is by type alone: an instance already registered is returned whatever routeKey
    // says. The key counts only when one has to be created.
    T *controller = registry.find<T>();
    if (!controller) {
        // Key 0 stands for the current route: with currentKey() at 12, a call with 0 registers
        // under 12 and a call with 5 under 5. The lambda fills the local by reference, so this
        // relies on runInRouteScope running it before returning.
        Router::instance().runInRouteScope(routeKey ? routeKey : Router::instance().currentKey(),
                                           [&] { controller = registry.put<T>(std::make_unique<T>()); });
    }
    return keptByCpp(controller);
}

MobileAuthController *ControllersBridge::mobileAuth() const
{
    return keptByCpp(Get::find<MobileAuthController>());
}

// Comes from its own instance() instead of a registry lookup, which fits its CONSTANT property:
// registryChanged does not cover it.
ServiceInUse *ControllersBridge::service() const
{
    return keptByCpp(ServiceInUse::instance());
}

// The header names only QObject here; converting to it needs the full controller type, hence the
// data controller includes above.
QObject *ControllersBridge::session() const
{
    return keptByCpp(Get::find<CoreAuthController>());
}

QObject *ControllersBridge::config() const
{
    return keptByCpp(Get::find<ConfigController>());
}

QObject *ControllersBridge::currencies() const
{
    return keptByCpp(Get::find<CurrencyController>());
}

QObject *ControllersBridge::projects() const
{
    return keptByCpp(Get::find<ProjectController>());
}

QObject *ControllersBridge::transactions() const
{
    return keptByCpp(Get::find<TransactionController>());
}

QObject *ControllersBridge::clients() const
{
    return keptByCpp(Get::find<ClientController>());
}

QObject *ControllersBridge::logs() const
{
    return keptByCpp(Get::find<LogController>());
}

QObject *ControllersBridge::billing() const
{
    return keptByCpp(Get::find<BillingController>());
}

void ControllersBridge::runMobileStartUpBindings()
{
    MobileStartUpBindings().dependencies();
}

NavigationMenuController *ControllersBridge::navigationMenu(quint64 routeKey)
{
    return forRoute<NavigationMenuController>(routeKey);
}

ClientPageController *ControllersBridge::clientPage(quint64 routeKey)
{
    return forRoute<ClientPageController>(routeKey);
}

ProjectPageController *ControllersBridge::projectPage(quint64 routeKey)
{
    return forRoute<ProjectPageController>(routeKey);
}

TransactionPageController *ControllersBridge::transactionPage(quint64 routeKey)
{
    return forRoute<TransactionPageController>(routeKey);
}

LogPageController *ControllersBridge::logPage(quint64 routeKey)
{
    return forRoute<LogPageController>(routeKey);
}

DashboardPageController *ControllersBridge::dashboardPage(quint64 routeKey)
{
    return forRoute<DashboardPageController>(routeKey);
}

FeatureSuggestionPageController *ControllersBridge::featureSuggestionPage(quint64 routeKey)
{
    return forRoute<FeatureSuggestionPageController>(routeKey);
}

ServicePageController *ControllersBridge::servicePage(quint64 routeKey)
{
    return forRoute<ServicePageController>(routeKey);
}

SettingsPageController *ControllersBridge::settingsPage(quint64 routeKey)
{
    return forRoute<SettingsPageController>(routeKey);
}

ReportPageController *ControllersBridge::reportPage(quint64 routeKey)
{
    return forRoute<ReportPageController>(routeKey);
}

PendingChangesPageController *ControllersBridge::pendingChangesPage(quint64 routeKey)
{
    return forRoute<PendingChangesPageController>(routeKey);
}

SyncIndicatorController *ControllersBridge::syncIndicator() const
{
    // Made at its first use, for the rest of the run: every screen's bar
    // reads the same one, whichever route came first.
    auto &registry = ControllerRegistry::instance();
    auto *indicator = registry.find<SyncIndicatorController>();
    if (!indicator)
        indicator = registry.put<SyncIndicatorController>(std::make_unique<SyncIndicatorController>(), /*permanent=*/true);
    // Runs at each read, for a found indicator as well as a new one, so follow() has to bear
    // repeated calls.
    indicator->follow();
    return keptByCpp(indicator);
}

QObject *ControllersBridge::featureSuggestions(quint64 routeKey)
{
    return forRoute<FeatureSuggestionController>(routeKey);
}

} // namespace brivane

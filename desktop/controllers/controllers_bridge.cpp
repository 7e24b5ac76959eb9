#include "controllers/controllers_bridge.h"

#include "controllers/auth_controller.h"
#include "controllers/bindings/mobile_start_up_bindings.h"
#include "controllers/navigation_menu_controller.h"
#include "router/router.h"
#include "state/controller_registry.h"

#include <QJSEngine>

namespace brivane {

ControllersBridge::ControllersBridge(QObject *parent)
    : QObject(parent)
{
}

MobileAuthController *ControllersBridge::mobileAuth() const
{
    auto *controller = Get::find<MobileAuthController>();
    if (controller)
        QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void ControllersBridge::runMobileStartUpBindings()
{
    MobileStartUpBindings().dependencies();
}

NavigationMenuController *ControllersBridge::navigationMenu(quint64 routeKey)
{
    auto &registry = ControllerRegistry::instance();
    NavigationMenuController *controller = registry.find<NavigationMenuController>();
    if (!controller) {
        Router::instance().runInRouteScope(routeKey ? routeKey : Router::instance().currentKey(), [&] {
            controller = registry.put<NavigationMenuController>(std::make_unique<NavigationMenuController>());
        });
    }
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

} // namespace brivane

/*
 * Sends a guarded route to the restricted screen while the controller found at construction
 * reports example mode, and lets it through once that controller is gone.
 */
#include "router/middlewares/example_restricted_middleware.h"
#include "router/route_names.h"

#include "data_controllers/core_auth_controller.h"
#include "state/controller_registry.h"

namespace brivane {

ExampleRestrictedMiddleware::ExampleRestrictedMiddleware()
    : m_authController(Get::find<CoreAuthController>())
{
}

std::optional<QString> ExampleRestrictedMiddleware::redirect(const QString &)
{
    if (m_authController && m_authController->getExampleMode())
        return Routes::restricted;
    return std::nullopt;
}

} // namespace brivane

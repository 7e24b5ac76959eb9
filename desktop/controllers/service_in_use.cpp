/*
 * Gives the program one shared object whose name() is read afresh from ServiceChoice, so bindings
 * follow a new choice only after announce() is called.
 */
#include "controllers/service_in_use.h"

#include "controllers/service_page_controller.h"
#include "router/route_names.h"
#include "router/router.h"
#include "services/service_choice.h"

namespace brivane {

ServiceInUse *ServiceInUse::instance()
{
    static auto *one = new ServiceInUse();
    return one;
}

QString ServiceInUse::name() const
{
    return ServicePageController::nameOf(ServiceChoice::current());
}

void ServiceInUse::choose()
{
    Router::instance().push(Routes::serviceChoice);
}

} // namespace brivane

#include "controllers/bindings/start_up.h"

#include "data_controllers/bindings/auth_binding.h"
#include "data_controllers/bindings/billing_binding.h"
#include "data_controllers/bindings/client_binding.h"
#include "data_controllers/bindings/config_bindings.h"
#include "data_controllers/bindings/currency_binding.h"
#include "data_controllers/bindings/log_binding.h"
#include "data_controllers/bindings/project_binding.h"
#include "data_controllers/bindings/tranasaction_binding.h"

namespace brivane {

void CoreStartUpBindings::dependencies()
{
    // The order matters: the project, transaction, client and work-log
    // controllers find the session controller while they are built, and
    // the transaction controller finds the project controller. The billing
    // rules follow the session as the lists do.
    AuthBinding().dependencies();
    ConfigBindings().dependencies();
    CurrencyBinding().dependencies();
    ProjectBinding().dependencies();
    TranasactionBinding().dependencies();
    ClientBinding().dependencies();
    LogBinding().dependencies();
    BillingBinding().dependencies();
}

} // namespace brivane

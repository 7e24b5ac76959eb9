#include "controllers/bindings/mobile_start_up_bindings.h"

#include "controllers/bindings/dashboard_hand_off.h"
#include "controllers/bindings/mobile_auth_binding.h"
#include "controllers/client_page_controller.h"
#include "tracker/idle_watcher.h"
#include "tracker/track_recovery.h"
#include "data_controllers/core_auth_controller.h"

namespace brivane {

void MobileStartUpBindings::dependencies()
{
    MobileAuthBinding().dependencies();
    DashboardHandOff::install(Get::find<CoreAuthController>());
    ClientPageBinding().dependencies();
    // The journal of the open track, and the offer of one a crash interrupted.
    TrackRecoveryBinding().dependencies();
    IdleWatcherBinding().dependencies();
}

} // namespace brivane

#pragma once

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/bindings/permanent_binding.h"

namespace brivane {

// The session controller, first of the start-up registrations: the data
// controllers find it while they initialise.
class AuthBinding : public PermanentBinding<CoreAuthController>
{
};

} // namespace brivane

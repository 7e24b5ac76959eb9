#pragma once

#include "data_controllers/core_auth_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

// The session controller, first of the start-up registrations: the data
// controllers find it while they initialise.
class AuthBinding : public Binding
{
public:
    void dependencies() override { Get::put<CoreAuthController>(std::make_unique<CoreAuthController>(), true); }
};

} // namespace brivane

#pragma once

#include "controllers/auth_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

// MobileAuthController, permanently. It finds the session controller while
// it is built, so it runs after the core start-up registrations.
class MobileAuthBinding final : public Binding
{
public:
    void dependencies() override
    {
        if (!ControllerRegistry::instance().isRegistered<MobileAuthController>())
            Get::put<MobileAuthController>(std::make_unique<MobileAuthController>(), true);
    }
};

} // namespace brivane

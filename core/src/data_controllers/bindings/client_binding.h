#pragma once

#include "data_controllers/client_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

// The client list, permanently; it looks up the session controller.
class ClientBinding : public Binding
{
public:
    void dependencies() override
    {
        if (!ControllerRegistry::instance().isRegistered<ClientController>())
            Get::put<ClientController>(std::make_unique<ClientController>(), true);
    }
};

} // namespace brivane

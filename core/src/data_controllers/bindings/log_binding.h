#pragma once

#include "data_controllers/log_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

// The work-log list, permanently; it looks up the session controller.
class LogBinding : public Binding
{
public:
    void dependencies() override
    {
        if (!ControllerRegistry::instance().isRegistered<LogController>())
            Get::put<LogController>(std::make_unique<LogController>(), true);
    }
};

} // namespace brivane

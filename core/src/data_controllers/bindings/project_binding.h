#pragma once

#include "data_controllers/project_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

// The project list, permanently; it looks up the session controller.
class ProjectBinding : public Binding
{
public:
    void dependencies() override
    {
        if (!ControllerRegistry::instance().isRegistered<ProjectController>())
            Get::put<ProjectController>(std::make_unique<ProjectController>(), true);
    }
};

} // namespace brivane

#pragma once

#include "data_controllers/project_controller.h"
#include "data_controllers/bindings/permanent_binding.h"

namespace brivane {

// The project list; it looks up the session controller.
class ProjectBinding : public PermanentBinding<ProjectController>
{
};

} // namespace brivane

#pragma once

#include "data_controllers/log_controller.h"
#include "data_controllers/bindings/permanent_binding.h"

namespace brivane {

// The work-log list; it looks up the session controller.
class LogBinding : public PermanentBinding<LogController>
{
};

} // namespace brivane

#pragma once

#include "data_controllers/config_controller.h"
#include "data_controllers/bindings/permanent_binding.h"

namespace brivane {

// The configuration and the update check; it starts loading at once.
class ConfigBindings : public PermanentBinding<ConfigController>
{
};

} // namespace brivane

#pragma once

#include "data_controllers/config_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

class ConfigBindings : public Binding
{
public:
    void dependencies() override { Get::put<ConfigController>(std::make_unique<ConfigController>(), true); }
};

} // namespace brivane

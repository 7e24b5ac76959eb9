#pragma once

#include "data_controllers/currency_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

class CurrencyBinding : public Binding
{
public:
    void dependencies() override { Get::put<CurrencyController>(std::make_unique<CurrencyController>(), true); }
};

} // namespace brivane

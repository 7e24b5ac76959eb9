#pragma once

#include "data_controllers/currency_controller.h"
#include "data_controllers/bindings/permanent_binding.h"

namespace brivane {

// The currency list; it starts loading at once.
class CurrencyBinding : public PermanentBinding<CurrencyController>
{
};

} // namespace brivane

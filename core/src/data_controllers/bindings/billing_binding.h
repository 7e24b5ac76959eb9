#pragma once

#include "data_controllers/billing_controller.h"
#include "data_controllers/bindings/permanent_binding.h"

namespace brivane {

// The billing rules and choices; it looks up the session controller.
class BillingBinding : public PermanentBinding<BillingController>
{
};

} // namespace brivane

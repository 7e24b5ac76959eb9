#pragma once

#include "data_controllers/bindings/permanent_binding.h"
#include "data_controllers/transaction_controller.h"

namespace brivane {

// The transaction list; it looks up the session and project controllers, so
// it comes after ProjectBinding.
class TransactionBinding : public PermanentBinding<TransactionController>
{
};

// The name the start-up registrations and the route table use.
using TranasactionBinding = TransactionBinding;

} // namespace brivane

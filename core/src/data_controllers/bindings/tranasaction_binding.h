#pragma once

#include "data_controllers/transaction_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

// The transaction list, permanently; it looks up the session and project
// controllers, so it comes after ProjectBinding.
class TranasactionBinding : public Binding
{
public:
    void dependencies() override
    {
        if (!ControllerRegistry::instance().isRegistered<TransactionController>())
            Get::put<TransactionController>(std::make_unique<TransactionController>(), true);
    }
};

} // namespace brivane

#pragma once

#include "state/binding.h"
#include "state/controller_registry.h"

#include <memory>

namespace brivane {

// Registers one controller for the whole run. A second registration keeps
// the instance that is there, without building another one first (a data
// controller's construction already looks up its neighbours).
template <typename C>
class PermanentBinding : public Binding
{
public:
    void dependencies() override
    {
        if (!ControllerRegistry::instance().isRegistered<C>())
            Get::put<C>(std::make_unique<C>(), true);
    }
};

} // namespace brivane

#pragma once

#include "data_controllers/feature_suggestion_controller.h"
#include "state/binding.h"
#include "state/controller_registry.h"

namespace brivane {

// The suggestion list, built when the suggestion screen first asks for it
// and removed with the route that registered it.
class FeatureSuggestionBinding : public Binding
{
public:
    void dependencies() override
    {
        Get::lazyPut<FeatureSuggestionController>();
    }
};

} // namespace brivane

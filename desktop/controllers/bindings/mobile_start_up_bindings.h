#pragma once

#include "app_export.h"
#include "state/binding.h"

namespace brivane {

// MobileAuthBinding, then the dashboard hand-off (once per session
// controller), then ClientPageBinding. Runs at start-up and again each time
// "/auth" or "/loading" builds; a second run keeps every existing instance.
class BRIVANE_APP_EXPORT MobileStartUpBindings final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane

#pragma once

#include "app_export.h"
#include "state/binding.h"

namespace brivane {

// The data controllers, permanently, in the order their constructors look
// each other up. Runs once, first thing of the start-up registrations.
class BRIVANE_APP_EXPORT CoreStartUpBindings final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane

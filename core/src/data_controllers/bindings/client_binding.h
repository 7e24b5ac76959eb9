#pragma once

#include "data_controllers/client_controller.h"
#include "data_controllers/bindings/permanent_binding.h"

namespace brivane {

// The client list; it looks up the session controller.
class ClientBinding : public PermanentBinding<ClientController>
{
};

} // namespace brivane

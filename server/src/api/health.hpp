#pragma once

#include "db/database.hpp"
#include "http/http_types.hpp"
#include "messages.hpp"

namespace brivane {

// The version of the wire format under /api. A client refuses a service whose
// protocol it does not speak instead of misreading its answers; raise it with
// any change an older client would misunderstand.
inline constexpr int kProtocolVersion = 1;

// The answer of GET /api/health for a database in `state`: 200 when ready,
// else 503 naming the state. Either way it says that this is a Brivane
// service ("service") and which protocol it speaks ("protocol"), so a client
// can tell it from any other HTTPS server at the address it was given.
[[nodiscard]] Response healthAnswer(DbHealth state, Language language);

} // namespace brivane

#pragma once

// The REST client as the rest of the program sees it: Api, the result shape
// of its operations, and the records it reads.
#include "services/api.h"
#include "services/api_result.h"

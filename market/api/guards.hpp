#pragma once

#include "market/app/router.hpp"

namespace market::api {

// Endpoints that exist only on the shop computer: refused with 404 (no text) on the cloud.
// Reads `settings()` at every request.
app::Guard local_only();

}  // namespace market::api

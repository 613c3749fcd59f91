#pragma once

#include "market/http/router.hpp"

namespace market::api::purchases {

// `POST /api/purchases`: goods received from a supplier. Needs a signed-in business context;
// the operation checks its own permission. A purchase that succeeds runs the after-write
// hooks, which wake the shop computer's sync client.
void add_routes(http::Router& router);

}  // namespace market::api::purchases

#pragma once

#include "market/http/router.hpp"

namespace market::api::local {

// `/api/local/status` and `/api/local/setup`: what the interface asks first, and the shop
// computer's first set-up. Shop computer only, no sign-in.
void add_setup_routes(http::Router& router);

}  // namespace market::api::local

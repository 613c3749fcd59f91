#pragma once

#include "market/app/router.hpp"

namespace market::api::local {

// `/api/local/status` and `/api/local/setup`: what the interface asks first, and the shop
// computer's first set-up. Shop computer only, no sign-in.
void add_setup_routes(app::Router& router);

}  // namespace market::api::local

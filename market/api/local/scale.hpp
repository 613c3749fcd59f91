#pragma once

#include "market/http/router.hpp"

namespace market::api::local {

// GET /api/local/serial-ports (the computer's serial ports, no sign-in) and POST
// /api/local/scale/read (the counter scale's current weight, for a signed-in user). Shop
// computer only.
void add_scale_routes(http::Router& router);

}  // namespace market::api::local

#pragma once

#include "market/http/router.hpp"

namespace market::api::local {

// The customer display of the shop computer: GET /api/local/display (the state, for the
// customer window's page, no sign-in), POST /api/local/display (the cashier's page posts the
// basket; the branch's pole display shows it), GET /api/local/display/open (whether the
// customer window is open, no sign-in) and POST /api/local/display/open (opens or closes
// it). Shop computer only.
void add_display_routes(http::Router& router);

}  // namespace market::api::local

#pragma once

#include "market/http/router.hpp"

namespace market::api::money {

// The cash desk: `GET /api/cash/moves` and `GET /api/cash/day` (for holders of the cash read
// access), `POST /api/cash/collect`, `/api/cash/expense`, `/api/cash/transfer` and
// `/api/cash/close-day` (each checking its own permission; once committed they run the
// after-write hooks, which wake the shop computer's sync client), and `GET /api/installments`.
// All need a signed-in business context.
void add_routes(http::Router& router);

}  // namespace market::api::money

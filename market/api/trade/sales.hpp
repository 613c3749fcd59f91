#pragma once

#include "market/http/router.hpp"

namespace market::api::trade {

// `POST /api/sales`: checkout. Needs a signed-in business context; the operation checks its
// own permission. A sale that succeeds runs the after-write hooks, which wake the shop
// computer's sync client.
void add_sale_routes(http::Router& router);

}  // namespace market::api::trade

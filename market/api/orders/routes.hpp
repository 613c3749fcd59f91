#pragma once

#include "market/http/router.hpp"

namespace market::api::orders {

// Quotes, customer orders and supplier orders: `GET /api/orders`, `GET /api/orders/{doc_id}`,
// `POST /api/orders`, `POST /api/orders/{doc_id}/status`, `POST /api/orders/{doc_id}/to-order`,
// and the open quantities `GET /api/stock/open-orders`. Every route needs a signed-in business
// context; the writing operations check their own permissions, and a write that succeeds runs
// the after-write hooks, which wake the shop computer's sync client.
void add_routes(http::Router& router);

}  // namespace market::api::orders

#pragma once

#include "market/http/router.hpp"

namespace market::api::stock {

// The stock keeper's movements: `GET /api/stock/moves` (the branch's movements, filtered by
// product, kind and dates), `POST /api/stock/adjust` (opening stock, correction, wastage,
// destruction) and `POST /api/stock/transfer` (between two warehouses of the branch). All
// need a signed-in business context; the writes check their own permission and, once
// committed, run the after-write hooks, which wake the shop computer's sync client.
void add_operation_routes(http::Router& router);

}  // namespace market::api::stock

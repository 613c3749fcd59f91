#pragma once

#include "market/http/router.hpp"

namespace market::api::stock {

// Stock counts: `GET`/`POST /api/stock/counts`, `GET`/`POST /api/stock/counts/{cid}` and
// `POST /api/stock/counts/{cid}/apply`. Each needs a signed-in business context; the writing
// operations check "stock.manage" themselves. Only an applied count runs the after-write
// hooks (which wake the shop computer's sync client); starting and saving do not.
void add_count_routes(http::Router& router);

}  // namespace market::api::stock

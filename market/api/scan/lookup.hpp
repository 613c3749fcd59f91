#pragma once

#include "market/http/router.hpp"

namespace market::api::scan {

// GET /api/scan: the product a scanned code names, with its stock and lots, for any
// signed-in user.
void add_routes(http::Router& router);

}  // namespace market::api::scan

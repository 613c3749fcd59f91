#pragma once

#include "market/http/router.hpp"

namespace market::api::reports {

// The report catalogue: `GET /api/reports` (keys and titles, for any signed-in user) and
// `GET /api/reports/{key}` (one report's result). A report's key is looked up first (404
// for an unknown one), then "reports.view" (403), then its query parameters (422).
void add_routes(http::Router& router);

}  // namespace market::api::reports

#pragma once

#include "market/http/router.hpp"

namespace market::api::reports {

// `GET /api/dashboard`: the start page's figures (services/reports/dashboard.hpp) for any
// signed-in business context; figures the user may not read elsewhere are null.
void add_dashboard_routes(http::Router& router);

}  // namespace market::api::reports

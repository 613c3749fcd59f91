#pragma once

#include "market/http/router.hpp"

namespace market::api::reports {

// `GET /api/reports/{key}/xlsx`: report `key` as a workbook to download, computed as
// `GET /api/reports/{key}` computes it from `date_from`, `date_to` and `days` (the other
// parameters at their defaults), with its refusals: 404 for a key not in the catalogue, 403
// without "reports.view", 422 for a `days` that is not an integer. Signed-in business context.
void add_export_routes(http::Router& router);

}  // namespace market::api::reports

#pragma once

#include "market/http/request.hpp"
#include "market/services/reports/report_result.hpp"

namespace market::api::reports {

// The report parameters of a request's query: `date_from`, `date_to`, `days` (integer,
// default 180), `warehouse_id` (none when empty), `account_id`, `lead` (integer, default 7)
// and `cover` (integer, default 30). A `days`, `lead` or `cover` that is not an integer
// throws core::ValidationError (422).
services::ReportParams report_params(const http::ApiRequest& request);

}  // namespace market::api::reports

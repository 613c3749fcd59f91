/*
 * Collects the query parameters the reports share into one structure, with defaults for those left
 * out.
 */
#include "market/api/reports/report_params.hpp"

namespace market::api::reports {

services::ReportParams report_params(const http::ApiRequest& request) {
  services::ReportParams params;
  params.from = request.query("date_from").value_or("");
  params.to = request.query("date_to").value_or("");
  params.days = request.query_int("days", 180);
  const std::string warehouse = request.query("warehouse_id").value_or("");
  // An empty `warehouse_id=` counts as no warehouse, so the field stays unset instead of holding
  // "".
  if (!warehouse.empty()) params.warehouse_id = warehouse;
  params.account_id = request.query("account_id").value_or("");
  params.lead = request.query_int("lead", 7);
  params.cover = request.query_int("cover", 30);
  return params;
}

}  // namespace market::api::reports

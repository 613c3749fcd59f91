/*
 * Runs one report and sends its result as an Excel download. The handler checks the key, fills the
 * parameters from the query, computes the report, turns it into workbook bytes and names the file
 * after the key.
 */
#include "market/api/reports/export.hpp"

#include <string>

#include "market/api/guards.hpp"
#include "market/services/reports/catalogue.hpp"
#include "market/services/reports/spreadsheet.hpp"

namespace market::api::reports {
namespace {

http::Reply workbook(http::GuardedRequest& g) {
  const http::ApiRequest& r = g.request;
  services::Ctx& ctx = *scope(g).ctx;
  const std::string& key = r.path_param("key");
  // Comes before the query is read, so an unknown key is refused ahead of a bad `days`. It also
  // keeps arbitrary text out of the file name below.
  services::need_report(ctx, key);
  services::ReportParams params;
  params.from = r.query("date_from").value_or("");
  params.to = r.query("date_to").value_or("");
  // Falls back to the struct's own default.
  params.days = r.query_int("days", params.days);
  const services::ReportResult result = services::run_report(ctx, key, params);
  http::Reply reply =
      http::Reply::text(services::spreadsheet_bytes(result), services::XLSX_MEDIA_TYPE);
  // The key is one of the catalogue's, so it needs no quoting.
  reply.set_header("Content-Disposition", "attachment; filename=\"" + key + ".xlsx\"");
  return reply;
}

}  // namespace

void add_export_routes(http::Router& router) {
  router.add(
      {"GET", "/api/reports/{key}/xlsx", get_ctx(), workbook, "Rapor (Excel)", {"reports.view"}});
}

}  // namespace market::api::reports

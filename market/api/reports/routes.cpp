/*
 * Lists the available reports and runs a chosen one as JSON, both from the same service catalogue.
 */
#include "market/api/reports/routes.hpp"

#include "market/api/guards.hpp"
#include "market/api/reports/report_params.hpp"
#include "market/services/reports/catalogue.hpp"

namespace market::api::reports {
namespace {

http::Reply catalogue(http::GuardedRequest&) {
  nlohmann::json out = nlohmann::json::array();
  // Only key and title go out; the key is what a client puts in the path of the report route.
  for (const services::ReportEntry& entry : services::report_catalogue()) {
    out.push_back({{"key", entry.key}, {"title", entry.title}});
  }
  return http::Reply::json(out);
}

http::Reply report(http::GuardedRequest& g) {
  services::Ctx& ctx = *scope(g).ctx;
  const std::string& key = g.request.path_param("key");
  // Checked before the parameters, so an unknown key with a bad `days` answers 404, not 422.
  services::need_report(ctx, key);
  const services::ReportParams params = report_params(g.request);
  return http::Reply::json(services::to_json(services::run_report(ctx, key, params)));
}

}  // namespace

void add_routes(http::Router& router) {
  // Needs only a signed-in user, as the list reads nothing from a business context.
  router.add({"GET", "/api/reports", current_user(), catalogue, "Rapor listesi"});
  router.add({"GET", "/api/reports/{key}", get_ctx(), report, "Rapor", {"reports.view"}});
}

}  // namespace market::api::reports

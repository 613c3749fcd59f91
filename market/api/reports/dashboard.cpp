/*
 * Serves the start page's figures by passing the signed-in business context to the dashboard
 * service, which takes no parameters from the request.
 */
#include "market/api/reports/dashboard.hpp"

#include "market/api/guards.hpp"
#include "market/services/reports/dashboard.hpp"

namespace market::api::reports {
namespace {

http::Reply figures(http::GuardedRequest& g) {
  return http::Reply::json(services::dashboard(*scope(g).ctx));
}

}  // namespace

void add_dashboard_routes(http::Router& router) {
  router.add({"GET", "/api/dashboard", get_ctx(), figures, "Başlangıç sayfası özeti"});
}

}  // namespace market::api::reports

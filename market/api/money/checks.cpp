/*
 * Lists the cheques and notes of the portfolio, records new ones and applies actions to them. A
 * write goes from body reader to service to after-write hooks, and the reply is what the service
 * returned. Both writes are wrapped in `once_per_key` and use the guard meant for requests that
 * write soon after reading.
 */
#include "market/api/money/checks.hpp"

#include "market/api/guards.hpp"
#include "market/api/money/check_requests.hpp"
#include "market/api/retried_requests.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/money/checks/check_list.hpp"

namespace market::api::money {
namespace {

http::Reply list(http::GuardedRequest& g) {
  // A missing `status` becomes "", the same as one sent empty.
  const std::string status = g.request.query("status").value_or("");
  return http::Reply::json(services::list_checks(*scope(g).ctx, status));
}

http::Reply create(http::GuardedRequest& g) {
  // The body is read in full before the service is called, so a malformed one is refused with
  // nothing written.
  const services::CheckRequest request = read_check_request(g.request.body());
  nlohmann::json reply = services::check_create(*scope(g).ctx, request);
  services::after_write();
  return http::Reply::json(reply);
}

http::Reply act(http::GuardedRequest& g) {
  const services::CheckActionRequest request = read_check_action_request(g.request.body());
  nlohmann::json reply =
      services::check_action(*scope(g).ctx, g.request.path_param("cid"), request);
  // An action that throws does not get here, so the hooks run only for one that went through.
  services::after_write();
  return http::Reply::json(reply);
}

}  // namespace

void add_check_routes(http::Router& router) {
  router.add({"GET", "/api/checks", get_ctx(), list, "Çek ve senetler"});
  router.add({"POST",
              "/api/checks",
              get_ctx_writing(),
              once_per_key(create),
              "Çek / senet kaydı",
              {"check.manage"}});
  router.add({"POST",
              "/api/checks/{cid}/action",
              get_ctx_writing(),
              once_per_key(act),
              "Çek / senet işlemi (tahsil, ciro, karşılıksız, ödendi, iade)",
              {"check.manage"}});
}

}  // namespace market::api::money

/*
 * Carries the two directions of device sync. Both handlers take the session and the device from
 * the scope left by the current_device() guard, so the services work in the session the guard
 * used.
 */
#include "market/api/sync/routes.hpp"

#include "market/api/body_reader.hpp"
#include "market/api/guards.hpp"
#include "market/services/sync/limits.hpp"
#include "market/services/sync/pull.hpp"
#include "market/services/sync/push.hpp"

namespace market::api::sync {
namespace {

http::Reply push(http::GuardedRequest& g) {
  BodyReader reader;
  const nlohmann::json& changes = reader.list(g.request.body(), "changes", {"body"});
  // Refuses a wrongly typed `changes` before any row is handed to server_push.
  reader.finish();
  RequestScope& s = scope(g);
  return http::Reply::json(services::server_push(s.session, *s.device, changes));
}

http::Reply pull(http::GuardedRequest& g) {
  // A device that sends no cursor starts from 0.
  const long long cursor = g.request.query_int("cursor", 0);
  RequestScope& s = scope(g);
  return http::Reply::json(services::server_pull(s.session, *s.device, cursor));
}

}  // namespace

void add_routes(http::Router& router) {
  http::Route push_route{"POST", "/api/sync/push", current_device(), push,
                         "Cihazdan gelen değişiklikler"};
  // Set before the route is moved into the router: App::body_limit reads it from the registered
  // route to decide how long a body may be.
  push_route.body_limit = services::PUSH_BODY_LIMIT;
  router.add(std::move(push_route));
  router.add({"GET", "/api/sync/pull", current_device(), pull, "Cihaza giden değişiklikler"});
}

}  // namespace market::api::sync

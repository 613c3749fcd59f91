/*
 * Handles branches, the pairing and revoking of devices, and the exchange of a pairing code.
 * Handlers that take a body read its texts with a BodyReader, call finish() to refuse wrong kinds,
 * and only then call the service. The management routes work on the signed-in context, while
 * pairing works on the bare session.
 */
#include "market/api/org/routes.hpp"

#include "market/api/body_reader.hpp"
#include "market/api/guards.hpp"
#include "market/services/org/branches.hpp"
#include "market/services/org/devices.hpp"

namespace market::api::org {
namespace {

http::Reply branches(http::GuardedRequest& g) {
  return http::Reply::json(services::list_branches(*scope(g).ctx));
}

http::Reply add_branch(http::GuardedRequest& g) {
  BodyReader reader;
  // Problems are located under "body". An absent name or city is no problem here: it becomes ""
  // below, and judging an empty value is left to the service.
  const auto name = reader.text(g.request.body(), "name", {"body"});
  const auto city = reader.text(g.request.body(), "city", {"body"});
  reader.finish();
  return http::Reply::json(
      services::add_branch(*scope(g).ctx, name.value_or(""), city.value_or("")));
}

http::Reply pair_code(http::GuardedRequest& g) {
  BodyReader reader;
  const auto branch = reader.text(g.request.body(), "branch_id", {"body"});
  const auto name = reader.text(g.request.body(), "name", {"body"});
  // Called after both reads, so a request with two wrong fields hears about both at once, and
  // before the code is issued.
  reader.finish();
  return http::Reply::json(
      services::issue_pair_code(*scope(g).ctx, branch.value_or(""), name.value_or("")));
}

http::Reply revoke(http::GuardedRequest& g) {
  return http::Reply::json(services::revoke_device(*scope(g).ctx, g.request.path_param("dev_id")));
}

http::Reply pair(http::GuardedRequest& g) {
  BodyReader reader;
  const auto code = reader.text(g.request.body(), "code", {"body"});
  const auto version = reader.text(g.request.body(), "app_version", {"body"});
  reader.finish();
  // The caller's address goes along with the pairing; when it is unknown, "?" stands in for the
  // empty text.
  const std::string address = caller_address(g.request);
  // Uses the session instead of the context, because the route is open and a shop computer has no
  // signed-in user while it pairs.
  return http::Reply::json(services::pair_device(
      scope(g).session, code.value_or(""), version.value_or(""), address.empty() ? "?" : address));
}

}  // namespace

void add_routes(http::Router& router) {
  router.add({"GET", "/api/org/branches", get_ctx(), branches, "Şubeler ve cihazları"});
  router.add(
      {"POST", "/api/org/branches", get_ctx(), add_branch, "Yeni şube", {"settings.manage"}});
  router.add({"POST",
              "/api/org/devices",
              get_ctx(),
              pair_code,
              "Cihaz eşleştirme kodu",
              {"device.manage"}});
  router.add({"POST",
              "/api/org/devices/{dev_id}/revoke",
              get_ctx(),
              revoke,
              "Cihazın yetkisini kaldır",
              {"device.manage"}});
  // The guard is open_session rather than get_ctx: the code in the body is what the caller
  // presents.
  router.add({"POST", "/api/devices/pair", open_session(), pair, "Cihaz eşleştirme"});
}

}  // namespace market::api::org

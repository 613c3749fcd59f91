/*
 * Lists and saves the users of the caller's business through the user services. Both routes need
 * `get_ctx()`, since the handlers dereference the `ctx` it fills, and a save replies with the id
 * the service returns.
 */
#include "market/api/access/users.hpp"

#include "market/api/guards.hpp"
#include "market/services/access/users.hpp"
#include "market/services/access/users_save.hpp"

namespace market::api::access {
namespace {

http::Reply list(http::GuardedRequest& g) {
  return http::Reply::json(services::list_users(*scope(g).ctx));
}

http::Reply save(http::GuardedRequest& g) {
  const std::string id = services::save_user(*scope(g).ctx, g.request.body());
  return http::Reply::json({{"ok", true}, {"id", id}});
}

}  // namespace

void add_user_routes(http::Router& router) {
  router.add({"GET", "/api/users", get_ctx(), list, "Kullanıcılar", {"users.manage"}});
  router.add(
      {"POST", "/api/users", get_ctx(), save, "Kullanıcı ekleme / güncelleme", {"users.manage"}});
}

}  // namespace market::api::access

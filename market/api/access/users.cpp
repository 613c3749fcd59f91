#include "market/api/access/users.hpp"

#include "market/api/guards.hpp"
#include "market/services/access/users.hpp"
#include "market/services/access/users_save.hpp"

namespace market::api::access {
namespace {

app::Reply list(app::GuardedRequest& g) {
  return app::Reply::json(services::list_users(*scope(g).ctx));
}

app::Reply save(app::GuardedRequest& g) {
  const std::string id = services::save_user(*scope(g).ctx, g.request.body());
  return app::Reply::json({{"ok", true}, {"id", id}});
}

}  // namespace

void add_user_routes(app::Router& router) {
  router.add({"GET", "/api/users", get_ctx(), list, "Kullanıcılar"});
  router.add({"POST", "/api/users", get_ctx(), save, "Kullanıcı ekleme / güncelleme"});
}

}  // namespace market::api::access

#include "market/api/access/auth.hpp"

#include "market/api/guards.hpp"
#include "market/services/access/sign_in.hpp"

namespace market::api::access {
namespace {

std::string caller_key(const app::ApiRequest& request) {
  const std::string address = caller_address(request);
  return address.empty() ? "?" : address;
}

app::Reply users(app::GuardedRequest& g) {
  return app::Reply::json(services::pin_screen_users(scope(g).session));
}

app::Reply login(app::GuardedRequest& g) {
  return app::Reply::json(
      services::login(scope(g).session, g.request.body(), caller_key(g.request)));
}

app::Reply me(app::GuardedRequest& g) {
  RequestScope& s = scope(g);
  return app::Reply::json(services::profile(s.session, *s.user));
}

app::Reply password(app::GuardedRequest& g) {
  RequestScope& s = scope(g);
  services::change_password(s.session, *s.user, g.request.body());
  return app::Reply::json({{"ok", true}});
}

app::Reply change_password_login(app::GuardedRequest& g) {
  services::change_password_login(scope(g).session, g.request.body(), caller_key(g.request));
  return app::Reply::json({{"ok", true}});
}

app::Reply meta(app::GuardedRequest&) {
  return app::Reply::ordered_json(services::auth_meta());
}

}  // namespace

void add_auth_routes(app::Router& router) {
  router.add({"GET", "/api/auth/users", local_only(), users, "PIN ekranındaki kullanıcılar"});
  router.add(
      {"POST", "/api/auth/login", open_session(), login, "PIN ya da e-posta ve şifreyle giriş"});
  router.add({"GET", "/api/auth/me", current_user(), me, "Giriş yapmış kullanıcının bilgileri"});
  router.add({"POST", "/api/auth/password", current_user(), password,
              "Kendi şifresini veya PIN'ini değiştirme"});
  router.add({"POST", "/api/auth/change-password-login", open_session(), change_password_login,
              "Giriş ekranından şifre değiştirme"});
  router.add({"GET", "/api/auth/meta", app::Guard::none(), meta, "Roller ve yetkiler"});
}

}  // namespace market::api::access

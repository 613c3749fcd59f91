/*
 * Connects the `/api/auth` paths to the sign-in services and wraps what they return as JSON. A
 * handler takes the session, and where needed the user, from the scope its guard has built, so the
 * guard in the route table decides what the handler may touch. The handlers that dereference
 * `s.user` must stay behind `current_user()`; the two sign-in routes get an open session with no
 * user in it.
 */
#include "market/api/access/auth.hpp"

#include "market/api/guards.hpp"
#include "market/services/access/sign_in.hpp"

namespace market::api::access {
namespace {

// An unknown address becomes "?", so such callers share one non-empty key.
std::string caller_key(const http::ApiRequest& request) {
  const std::string address = caller_address(request);
  return address.empty() ? "?" : address;
}

http::Reply users(http::GuardedRequest& g) {
  return http::Reply::json(services::pin_screen_users(scope(g).session));
}

http::Reply login(http::GuardedRequest& g) {
  return http::Reply::json(
      services::login(scope(g).session, g.request.body(), caller_key(g.request)));
}

http::Reply me(http::GuardedRequest& g) {
  RequestScope& s = scope(g);
  return http::Reply::json(services::profile(s.session, *s.user));
}

http::Reply password(http::GuardedRequest& g) {
  RequestScope& s = scope(g);
  services::change_password(s.session, *s.user, g.request.body());
  return http::Reply::json({{"ok", true}});
}

http::Reply change_password_login(http::GuardedRequest& g) {
  services::change_password_login(scope(g).session, g.request.body(), caller_key(g.request));
  return http::Reply::json({{"ok", true}});
}

http::Reply meta(http::GuardedRequest&) {
  return http::Reply::ordered_json(services::auth_meta());
}

}  // namespace

void add_auth_routes(http::Router& router) {
  router.add({"GET", "/api/auth/users", local_only(), users, "PIN ekranındaki kullanıcılar"});
  router.add(
      {"POST", "/api/auth/login", open_session(), login, "PIN ya da e-posta ve şifreyle giriş"});
  router.add({"GET", "/api/auth/me", current_user(), me, "Giriş yapmış kullanıcının bilgileri"});
  router.add({"POST", "/api/auth/password", current_user(), password,
              "Kendi şifresini veya PIN'ini değiştirme"});
  router.add({"POST", "/api/auth/change-password-login", open_session(), change_password_login,
              "Giriş ekranından şifre değiştirme"});
  // `meta` never asks for a scope, so it needs neither a session nor a user.
  router.add({"GET", "/api/auth/meta", http::Guard::none(), meta, "Roller ve yetkiler"});
}

}  // namespace market::api::access

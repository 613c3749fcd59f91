#pragma once

#include <optional>
#include <string>

#include "market/db/row.hpp"
#include "market/db/session.hpp"
#include "market/http/router.hpp"
#include "market/services/common/context.hpp"

namespace market::api {

// What a guarded request carries into its endpoint: the request's database session (the
// guard's own changes, such as a device's last call, are committed with the endpoint's
// work, or rolled back with it) and whatever the guard established.
struct RequestScope {
  db::Session session = db::get_db();
  db::RowPtr user;                   // the caller's `users` row
  db::RowPtr device;                 // the calling shop computer's `devices` row
  std::optional<services::Ctx> ctx;  // the business context
};

// The scope its guard left for the endpoint. Every guard below leaves one.
RequestScope& scope(http::GuardedRequest& request);

// No check; the endpoint gets a session.
http::Guard open_session();

// The caller's `users` row from the access token (Authorization "Bearer ..." or the
// `market_token` cookie). Refuses 401 "Oturum süresi doldu, yeniden giriş yapın" for a
// missing, invalid or expired token or one issued before the password or PIN changed, and
// 401 "Kullanıcı bulunamadı veya pasif" for a missing, deleted or inactive user.
http::Guard current_user();

// `current_user`, then the business context: organisation (the operator's from `X-Org`; on
// the shop computer always its own), branch (`X-Branch` within the user's limit) and
// permissions. Refuses 400 "Firma seçin", 403 "Şube bu firmaya ait değil", 403 "Bu şubeye
// erişiminiz yok".
http::Guard get_ctx();
// `get_ctx` for a request that writes soon after it reads, such as a sale: its session reads
// on the writer's connection when the turn to write is free (`read_on_writer_when_idle`).
http::Guard get_ctx_writing();

// `current_user`, then 403 "Yalnızca Tavilor yöneticisi" for anyone but the operator.
http::Guard require_superadmin();

// The calling shop computer's `devices` row from "Device ..." in Authorization; records its
// last call (time, version, address) for the endpoint's commit. Refuses 401 "Cihaz jetonu
// yok" and 401 "Cihaz tanınmadı veya iptal edildi".
http::Guard current_device();

// Shop-computer endpoints: 404 without text on the cloud. `local_only` leaves a session;
// `local_ctx` also requires `get_ctx`.
http::Guard local_only();
http::Guard local_ctx();

// The caller's address: `cf-connecting-ip` when the cloud is set to believe its proxy and the
// header is not empty, else the connection's peer ("" when unknown).
std::string caller_address(const http::ApiRequest& request);

}  // namespace market::api

/*
 * Pairs the shop computer with its cloud, removes the pairing and runs a sync on request. Both
 * pairing routes share `pair_with` and differ in the guard and in the `signed_in` flag. Unpairing
 * and syncing are done by the sync client, which is not given the request's session.
 */
#include "market/api/local/sync.hpp"

#include <exception>

#include "market/api/body_reader.hpp"
#include "market/api/guards.hpp"
#include "market/core/errors.hpp"
#include "market/services/sync/client_worker.hpp"
#include "market/services/sync/pairing.hpp"

namespace market::api::local {
namespace {

// `signed_in` tells the service which route was taken; `pair_auth` passes true only after its
// permission check.
http::Reply pair_with(http::GuardedRequest& g, bool signed_in) {
  BodyReader reader;
  const auto url = reader.text(g.request.body(), "url", {"body"});
  const auto code = reader.text(g.request.body(), "code", {"body"});
  reader.finish();
  // `url` stays optional so the service can tell that it is missing, whereas a missing `code`
  // becomes an empty string.
  return http::Reply::json(services::pair_computer(services::sync_client(), scope(g).session,
                                                   signed_in, url, code.value_or("")));
}

http::Reply pair(http::GuardedRequest& g) {
  return pair_with(g, false);
}

http::Reply pair_auth(http::GuardedRequest& g) {
  scope(g).ctx->need("device.manage");
  return pair_with(g, true);
}

http::Reply unpair(http::GuardedRequest& g) {
  scope(g).ctx->need("device.manage");
  // Ends the request's transaction before the sync client does its own work. The permission check
  // comes first, while the context is still in use.
  scope(g).session.rollback();
  services::sync_client().unpair();
  return http::Reply::json({{"ok", true}});
}

http::Reply sync_now(http::GuardedRequest& g) {
  // The request has nothing to keep, so its transaction is not held open for the length of a sync
  // cycle.
  scope(g).session.rollback();
  try {
    return http::Reply::json(services::sync_client().sync_once());
  } catch (const std::exception& e) {
    throw core::BizError(std::string("Senkron başarısız: ") + e.what());
  }
}

}  // namespace

void add_sync_routes(http::Router& router) {
  router.add({"POST", "/api/local/pair", local_only(), pair, "Buluta eşleştir"});
  router.add({"POST",
              "/api/local/pair-auth",
              local_ctx(),
              pair_auth,
              "Kurulu programı buluta eşleştir",
              {"device.manage"}});
  router.add({"POST",
              "/api/local/unpair",
              local_ctx(),
              unpair,
              "Bulut eşleştirmesini kaldır",
              {"device.manage"}});
  router.add({"POST", "/api/local/sync-now", local_only(), sync_now, "Şimdi senkronize et"});
}

}  // namespace market::api::local

/*
 * Serves exchange rates and the foreign-currency side of parties by handing the request's `ctx` to
 * the fx services. The two GET handlers, `current` and `party_fx`, commit after their service
 * call, since a read may leave changes in the session. The three POST handlers make no commit of
 * their own.
 */
#include "market/api/fx/routes.hpp"

#include "market/api/guards.hpp"
#include "market/api/retried_requests.hpp"
#include "market/services/fx/party.hpp"
#include "market/services/fx/prices.hpp"
#include "market/services/fx/rates.hpp"

namespace market::api::fx {
namespace {

// Works only behind a guard that builds `ctx`, as `get_ctx()` does for every route below; the
// optional is dereferenced unchecked.
services::Ctx& ctx_of(http::GuardedRequest& g) {
  return *scope(g).ctx;
}

http::Reply current(http::GuardedRequest& g) {
  services::Ctx& ctx = ctx_of(g);
  const nlohmann::json record = services::rates(ctx);
  // A refreshed record is kept at once.
  ctx.db.commit();
  return http::Reply::json(record);
}

http::Reply manual(http::GuardedRequest& g) {
  return http::Reply::json(services::set_manual(ctx_of(g), g.request.body()));
}

http::Reply update_prices(http::GuardedRequest& g) {
  return http::Reply::json({{"updated", services::update_product_prices(ctx_of(g))}});
}

http::Reply party_fx(http::GuardedRequest& g) {
  services::Ctx& ctx = ctx_of(g);
  const std::optional<nlohmann::json> summary =
      services::fx_summary(ctx, g.request.path_param("pid"));
  // Keeps whatever the summary call has changed in the session; it must come before the reply is
  // returned.
  ctx.db.commit();
  // A party without a summary gets {} rather than null or an error.
  return http::Reply::json(summary ? *summary : nlohmann::json::object());
}

http::Reply fx_diff(http::GuardedRequest& g) {
  return http::Reply::json(services::post_exchange_diff(ctx_of(g), g.request.path_param("pid")));
}

}  // namespace

void add_routes(http::Router& router) {
  router.add({"GET", "/api/fx", get_ctx(), current, "Güncel döviz kurları"});
  router.add(
      {"POST", "/api/fx/manual", get_ctx(), manual, "Kurları elle girme", {"settings.manage"}});
  router.add({"POST",
              "/api/fx/update-prices",
              get_ctx(),
              update_prices,
              "Dövizli ürünlerin fiyatlarını kurla güncelleme",
              {"product.manage"}});
  router.add({"GET", "/api/parties/{pid}/fx", get_ctx(), party_fx,
              "Dövizli carinin iki para birimindeki bakiyesi"});
  // The only route here whose handler goes through `once_per_key`.
  router.add({"POST",
              "/api/parties/{pid}/fx-diff",
              get_ctx(),
              once_per_key(fx_diff),
              "Dövizli cariye kur farkı kaydetme",
              {"cash.manage"}});
}

}  // namespace market::api::fx

#include "market/api/fx/routes.hpp"

#include "market/api/guards.hpp"
#include "market/services/fx/party.hpp"
#include "market/services/fx/prices.hpp"
#include "market/services/fx/rates.hpp"

namespace market::api::fx {
namespace {

services::Ctx& ctx_of(app::GuardedRequest& g) {
  return *scope(g).ctx;
}

app::Reply current(app::GuardedRequest& g) {
  services::Ctx& ctx = ctx_of(g);
  const nlohmann::json record = services::rates(ctx);
  // A refreshed record is kept at once.
  ctx.db.commit();
  return app::Reply::json(record);
}

app::Reply manual(app::GuardedRequest& g) {
  return app::Reply::json(services::set_manual(ctx_of(g), g.request.body()));
}

app::Reply update_prices(app::GuardedRequest& g) {
  return app::Reply::json({{"updated", services::update_product_prices(ctx_of(g))}});
}

app::Reply party_fx(app::GuardedRequest& g) {
  services::Ctx& ctx = ctx_of(g);
  const std::optional<nlohmann::json> summary =
      services::fx_summary(ctx, g.request.path_param("pid"));
  ctx.db.commit();
  return app::Reply::json(summary ? *summary : nlohmann::json::object());
}

app::Reply fx_diff(app::GuardedRequest& g) {
  return app::Reply::json(services::post_exchange_diff(ctx_of(g), g.request.path_param("pid")));
}

}  // namespace

void add_routes(app::Router& router) {
  router.add({"GET", "/api/fx", get_ctx(), current, "Güncel döviz kurları"});
  router.add({"POST", "/api/fx/manual", get_ctx(), manual, "Kurları elle girme"});
  router.add({"POST", "/api/fx/update-prices", get_ctx(), update_prices,
              "Dövizli ürünlerin fiyatlarını kurla güncelleme"});
  router.add({"GET", "/api/parties/{pid}/fx", get_ctx(), party_fx,
              "Dövizli carinin iki para birimindeki bakiyesi"});
  router.add({"POST", "/api/parties/{pid}/fx-diff", get_ctx(), fx_diff,
              "Dövizli cariye kur farkı kaydetme"});
}

}  // namespace market::api::fx

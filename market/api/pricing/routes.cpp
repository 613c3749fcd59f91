/*
 * Routes campaign previews, price lists, bulk price changes and price history to the pricing
 * services. Each handler is a thin step: it takes the context, passes on the path parameter or
 * body, and wraps the result as JSON. Only the bulk change has its body read into a typed request
 * here; the preview and the saving of list items hand the raw JSON to their services, which have
 * to validate it.
 */
#include "market/api/pricing/routes.hpp"

#include "market/api/guards.hpp"
#include "market/api/pricing/bulk_price_request.hpp"
#include "market/db/models/master.hpp"
#include "market/services/pricing/bulk_price.hpp"
#include "market/services/pricing/campaigns.hpp"
#include "market/services/pricing/price_history.hpp"
#include "market/services/pricing/price_list_items.hpp"
#include "market/services/pricing/prices.hpp"

namespace market::api::pricing {
namespace {

// Needs a route whose guard has set the context, as the pointer is not checked.
services::Ctx& ctx_of(http::GuardedRequest& g) {
  return *scope(g).ctx;
}

http::Reply preview(http::GuardedRequest& g) {
  return http::Reply::json(services::campaign_preview(ctx_of(g), g.request.body()));
}

http::Reply items(http::GuardedRequest& g) {
  return http::Reply::json(services::price_list_items(ctx_of(g), g.request.path_param("pl_id")));
}

http::Reply save_items(http::GuardedRequest& g) {
  const std::int64_t updated =
      services::save_price_list_items(ctx_of(g), g.request.path_param("pl_id"), g.request.body());
  // The service returns a count, which is wrapped in an object, so saving three prices would
  // answer {"updated": 3} if the service counts three.
  return http::Reply::json({{"updated", updated}});
}

http::Reply prices(http::GuardedRequest& g) {
  return http::Reply::json(services::list_prices(ctx_of(g), g.request.path_param("pl_id")));
}

http::Reply bulk_price(http::GuardedRequest& g) {
  // The body is fully read before bulk_update is entered, so a wrong field stops the request
  // before a price is touched. Preview and real change share this path; `apply` in the request
  // tells them apart.
  return http::Reply::json(
      services::bulk_update(ctx_of(g), read_bulk_price_request(g.request.body())));
}

http::Reply history(http::GuardedRequest& g) {
  services::Ctx& ctx = ctx_of(g);
  const std::string& product_id = g.request.path_param("pid");
  // The result is not used. The lookup stands before the history so that a product id the context
  // refuses never reaches price_history.
  ctx.get(db::models::products(), product_id, "Ürün");
  return http::Reply::json(services::price_history(ctx, product_id));
}

}  // namespace

// The names in braces are the ones the handlers pass to path_param, so `pl_id` and `pid` have to
// be renamed in both places together.
void add_routes(http::Router& router) {
  router.add({"POST", "/api/campaigns/preview", get_ctx(), preview,
              "Sepetin kampanya indirimlerinin önizlemesi"});
  router.add({"GET", "/api/price-lists/{pl_id}/items", get_ctx(), items,
              "Fiyat listesinin ürünleri ve sabit fiyatları"});
  router.add({"POST",
              "/api/price-lists/{pl_id}/items",
              get_ctx(),
              save_items,
              "Fiyat listesinin sabit fiyatlarını kaydetme",
              {"product.manage"}});
  // Needs sale.discount only for a price list other than the party's own.
  router.add({"GET", "/api/price-lists/{pl_id}/prices", get_ctx(), prices,
              "Fiyat listesine göre ürün fiyatları"});
  router.add({"POST",
              "/api/products/bulk-price",
              get_ctx(),
              bulk_price,
              "Toplu fiyat değişikliği (önizleme veya uygulama)",
              {"product.manage"}});
  router.add(
      {"GET", "/api/products/{pid}/price-history", get_ctx(), history, "Ürünün fiyat geçmişi"});
}

}  // namespace market::api::pricing

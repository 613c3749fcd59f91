/*
 * Exposes quotes and orders over HTTP: listing, detail, saving, status changes, conversion of a
 * quote and the open quantities. Handlers take the business context through one helper, and the
 * writing ones end in another that runs the after-write hooks and builds the reply. All three
 * writes go through once_per_key, so a retry carrying the same Idempotency-Key does not repeat the
 * work.
 */
#include "market/api/orders/routes.hpp"

#include "market/api/guards.hpp"
#include "market/api/orders/order_request.hpp"
#include "market/api/retried_requests.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/common/movement_sums.hpp"
#include "market/services/orders/detail.hpp"
#include "market/services/orders/list.hpp"
#include "market/services/orders/quote_to_order.hpp"
#include "market/services/orders/save.hpp"
#include "market/services/orders/status.hpp"

namespace market::api::orders {
namespace {

using nlohmann::json;

// Dereferences the scope's context without a check, so a route using it needs a guard that fills
// in the context, such as get_ctx or get_ctx_writing.
services::Ctx& ctx_of(http::GuardedRequest& g) {
  return *scope(g).ctx;
}

// The record is computed as the argument, so the operation has finished before the hooks run; if
// it throws, this body is never entered.
http::Reply written(json record) {
  services::after_write();
  return http::Reply::json(record);
}

http::Reply list(http::GuardedRequest& g) {
  services::OrderFilter filter;
  // A request without a type lists "teklif" only, not all document types.
  filter.type = g.request.query("type").value_or("teklif");
  filter.status = g.request.query("status").value_or("");
  filter.q = g.request.query("q").value_or("");
  return http::Reply::json(services::list_orders(ctx_of(g), filter));
}

http::Reply detail(http::GuardedRequest& g) {
  return http::Reply::json(services::order_full(ctx_of(g), g.request.path_param("doc_id")));
}

http::Reply save(http::GuardedRequest& g) {
  const services::OrderRequest request = read_order_request(g.request.body());
  return written(services::save_order(ctx_of(g), request));
}

http::Reply status(http::GuardedRequest& g) {
  // The body is read first, so a missing status is refused before set_status is called.
  const std::string status = read_status(g.request.body());
  return written(services::set_status(ctx_of(g), g.request.path_param("doc_id"), status));
}

http::Reply to_order(http::GuardedRequest& g) {
  return written(services::quote_to_order(ctx_of(g), g.request.path_param("doc_id")));
}

http::Reply open_orders(http::GuardedRequest& g) {
  services::Ctx& ctx = ctx_of(g);
  // The nested pairs build a JSON object with the keys "reserved" and "incoming", not an array.
  return http::Reply::json(
      {{"reserved", services::reserved_map(ctx)}, {"incoming", services::incoming_map(ctx)}});
}

}  // namespace

void add_routes(http::Router& router) {
  router.add({"GET", "/api/orders", get_ctx(), list, "Teklif / sipariş listesi"});
  router.add({"GET", "/api/orders/{doc_id}", get_ctx(), detail, "Teklif / sipariş ayrıntısı"});
  // A purchase order needs purchase.make, a quote or a sales order sale.make: which one is
  // known only from the body or the stored document.
  router.add(
      {"POST", "/api/orders", get_ctx_writing(), once_per_key(save), "Teklif / sipariş kaydetme"});
  // The stored request hash covers method, path and body, so reusing a key for another document's
  // status answers 409 rather than the first document's reply.
  router.add({"POST", "/api/orders/{doc_id}/status", get_ctx_writing(), once_per_key(status),
              "Teklif / sipariş durumu"});
  // The permission can be listed here because it does not depend on the body or the document.
  router.add({"POST",
              "/api/orders/{doc_id}/to-order",
              get_ctx_writing(),
              once_per_key(to_order),
              "Teklifi siparişe çevirme",
              {"sale.make"}});
  router.add(
      {"GET", "/api/stock/open-orders", get_ctx(), open_orders, "Açık siparişlerdeki miktarlar"});
}

}  // namespace market::api::orders

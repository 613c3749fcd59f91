/*
 * Connects the sale and regulatory endpoints to their services. A request passes its route's
 * guard, the handler takes the business context from the scope and calls one service, and the two
 * writing handlers run the after-write hooks before replying.
 */
#include "market/api/ops.hpp"

#include "market/api/guards.hpp"
#include "market/api/ops_sale_request.hpp"
#include "market/services/common/after_write.hpp"
#include "market/services/regulatory/queue.hpp"
#include "market/services/trade/checkout.hpp"

namespace market::api::ops {
namespace {

app::Reply sale(app::GuardedRequest& g) {
  // The body is read in full before checkout starts, so a malformed sale is refused with nothing
  // written by checkout.
  const services::SaleRequest request = read_sale_request(g.request.body());
  nlohmann::json document = services::checkout(*scope(g).ctx, request);
  services::after_write();
  return app::Reply::json(document);
}

app::Reply regulatory_queue(app::GuardedRequest& g) {
  // Without a status the queue is asked for "bekliyor"; an empty `status=` is passed on as "".
  const std::string status = g.request.query("status").value_or("bekliyor");
  return app::Reply::json(services::regulatory_queue(*scope(g).ctx, status));
}

app::Reply mark_regulatory(app::GuardedRequest& g) {
  nlohmann::json document =
      services::mark_regulatory(*scope(g).ctx, g.request.path_param("doc_id"), g.request.body());
  // Reached only when the marking did not throw, so a refused mark wakes nobody.
  services::after_write();
  return app::Reply::json(document);
}

}  // namespace

void add_routes(app::Router& router) {
  router.add({"POST", "/api/sales", get_ctx_writing(), sale, "Satış (fiş) kaydetme"});
  router.add({"GET", "/api/regulatory", get_ctx(), regulatory_queue,
              "Bakanlığa bildirilecek satışlar (BKÜ / GTS)"});
  router.add({"POST", "/api/docs/{doc_id}/regulatory", get_ctx(), mark_regulatory,
              "Belgenin BKÜ / GTS bildirim durumunu işaretleme"});
}

}  // namespace market::api::ops
